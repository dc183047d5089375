#pragma once

#include <vector>

#include <QUndoCommand>

#include "core/models.h"

// The step edits of the advanced editor as commands on its undo stack: each one changes the
// editor's step list and can be taken back.
namespace loomtide::ui {

/// What the commands change: the editor's steps, and the list that shows them.
class StepList {
public:
    virtual ~StepList() = default;
    virtual std::vector<Action>& steps() = 0;
    /// Redraws the shown list after a change and selects `row` (none when negative).
    virtual void steps_changed(int row) = 0;
};

/// Inserts a step at a row ("+ Add" appends at the end).
class AddStepCommand : public QUndoCommand {
public:
    AddStepCommand(StepList& list, int row, Action action);
    void redo() override;
    void undo() override;

private:
    StepList& list_;
    int row_;
    Action action_;
};

/// Replaces the step at a row with its edited form.
class EditStepCommand : public QUndoCommand {
public:
    EditStepCommand(StepList& list, int row, Action edited);
    void redo() override;
    void undo() override;

private:
    StepList& list_;
    int row_;
    Action before_;
    Action after_;
};

/// Removes the step at a row; undoing puts it back at the same row.
class RemoveStepCommand : public QUndoCommand {
public:
    RemoveStepCommand(StepList& list, int row);
    void redo() override;
    void undo() override;

private:
    StepList& list_;
    int row_;
    Action removed_;
};

/// Swaps a step with its neighbour above or below.
class MoveStepCommand : public QUndoCommand {
public:
    MoveStepCommand(StepList& list, int row, int target);
    void redo() override;
    void undo() override;

private:
    StepList& list_;
    int row_;
    int target_;
};

}  // namespace loomtide::ui
