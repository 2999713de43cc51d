#pragma once
// The layout pass shared by UIView, the windows and the frame loop.
#include <cstdint>

class UIView;

namespace UIKitPrivate {

// Bumped by everything that can change a constraint solution (constraints, intrinsic sizes,
// frames of views the solution depends on, the tree). A root solves again when its last solve
// saw another value.
std::uint64_t layoutGeneration();
void bumpLayoutGeneration();
// True while a solution is being applied (its own frame changes do not bump).
bool applyingLayout();

// Solves the constraints of the tree under `root` (a view without superview) and applies them.
void solveConstraints(UIView& root);
// A view being destroyed stops being a layout root.
void forgetLayoutRoot(const UIView& view);

} // namespace UIKitPrivate
