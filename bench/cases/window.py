"""The window's two heavy paths on the 1M-row CSV, measured by bench/ui_timing in the release build:
a dropped file to its painted preview with findings, and "Tidy these up" to its result, each timed
inside the process (without Qt's start) against the whole `loomtide-cli inspect --summary` process
reading the same file. Everything runs on the window's thread, as it does for a user.
"""

UI_TIMING = ["env", "QT_QPA_PLATFORM=offscreen", "LOCALAPPDATA={tmp}", "{build}/bench/ui_timing"]


def window_case(size):
    path = "{data}/orders_%s.csv" % size
    return {
        "name": f"window-{size}",
        "about": "the window: drop to preview with findings, and tidy to result (bench/ui_timing), "
                 "against reading alone (loomtide inspect --summary)",
        "inputs": [f"orders_{size}.csv"],
        "build": ["ui_timing"],
        "loomtide": ["inspect", path, "--summary"],
        "references": [
            {"label": "window: drop to preview", "command": UI_TIMING + [path, "--report", "drop"]},
            {"label": "window: tidy to result", "command": UI_TIMING + [path, "--report", "tidy"]},
        ],
    }


CASES = [window_case("100k"), window_case("1m")]
