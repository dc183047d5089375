// A layer that has no code yet still builds as a library, so the layer graph stays whole.
