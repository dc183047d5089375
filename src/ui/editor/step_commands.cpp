/*
 * Carries out each undoable step edit as a QUndoCommand: each changes the step list through
 * StepList and asks it to redraw and select a row. Every command works by row index, so it relies
 * on the steps being exactly as they were when it was pushed; changes from outside clear the
 * history. Adds and removes mirror each other, edits swap stored before and after copies, and
 * moves swap two rows, which undoes itself.
 */
#include "ui/editor/step_commands.h"

#include <cassert>
#include <utility>

namespace loomtide::ui {

namespace {

// row may equal the size, so an insert can append: with three steps, row 3 is the end.
std::vector<Action>::iterator at(std::vector<Action>& steps, int row) {
    // Every change of the steps outside these commands starts a new history, so a command's
    // rows always exist when it is done or undone.
    assert(row >= 0 && static_cast<std::size_t>(row) <= steps.size());
    return steps.begin() + row;
}

}  // namespace

AddStepCommand::AddStepCommand(StepList& list, int row, Action action)
    : QUndoCommand(QStringLiteral("add step")), list_(list), row_(row), action_(std::move(action)) {}

void AddStepCommand::redo() {
    // redo and undo insert and erase at the same row; a negative row leaves nothing selected.
    list_.steps().insert(at(list_.steps(), row_), action_);
    list_.steps_changed(-1);
}

void AddStepCommand::undo() {
    list_.steps().erase(at(list_.steps(), row_));
    list_.steps_changed(-1);
}

// The old step is copied at construction, so the command must be built before the step changes;
// at() throws if the row does not exist.
EditStepCommand::EditStepCommand(StepList& list, int row, Action edited)
    : QUndoCommand(QStringLiteral("edit step")),
      list_(list),
      row_(row),
      before_(list.steps().at(static_cast<std::size_t>(row))),
      after_(std::move(edited)) {}

void EditStepCommand::redo() {
    *at(list_.steps(), row_) = after_;
    list_.steps_changed(row_);
}

void EditStepCommand::undo() {
    *at(list_.steps(), row_) = before_;
    list_.steps_changed(row_);
}

RemoveStepCommand::RemoveStepCommand(StepList& list, int row)
    : QUndoCommand(QStringLiteral("remove step")),
      list_(list),
      row_(row),
      removed_(list.steps().at(static_cast<std::size_t>(row))) {}

void RemoveStepCommand::redo() {
    list_.steps().erase(at(list_.steps(), row_));
    list_.steps_changed(-1);
}

void RemoveStepCommand::undo() {
    // Undoing a removal selects the restored step at its old row.
    list_.steps().insert(at(list_.steps(), row_), removed_);
    list_.steps_changed(row_);
}

MoveStepCommand::MoveStepCommand(StepList& list, int row, int target)
    : QUndoCommand(QStringLiteral("move step")), list_(list), row_(row), target_(target) {}

void MoveStepCommand::redo() {
    // A swap is its own inverse: row 2 with target 1 swaps the same pair both ways, selecting row
    // 1 on redo and row 2 on undo.
    std::swap(*at(list_.steps(), row_), *at(list_.steps(), target_));
    list_.steps_changed(target_);
}

void MoveStepCommand::undo() {
    std::swap(*at(list_.steps(), row_), *at(list_.steps(), target_));
    list_.steps_changed(row_);
}

}  // namespace loomtide::ui
