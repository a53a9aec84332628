#pragma once
// What every end of the program undoes: the steps that front ends and the
// music player register when they take something (terminal modes, the
// alternate screen, the audio device). They run in reverse order of
// registration, each at most once.
#include <functional>

namespace kelmar {

using RestoreId = int;

// Registers a step; the id lets its owner remove it once it has undone
// the change itself.
RestoreId AddRestoreStep(std::function<void()> step);
void RemoveRestoreStep(RestoreId id);

// Runs and removes every registered step, newest first. A step that ends
// the program again (or registers more) cannot run twice.
void RunRestoreSteps();

// Number of registered steps, for tests.
int RestoreStepCount();

}  // namespace kelmar
