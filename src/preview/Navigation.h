#pragma once

#include "preview/Math3D.h"

namespace hf {

// What a drag does, chosen by the MouseControl preference and the exact sum of the buttons
// held (1 left, 2 right, 4 middle).
enum class DragAction { None, Turn, Zoom, Pan };

DragAction DragActionFor(int mouseControl, int button);

// The mouse navigation of the preview: the drag in progress and the turn of the view.
struct NavigationState {
    bool dragging = false;
    float dragOriginX = 0;
    float dragOriginY = 0;
    Vec3 dollyOrigin;    // dollyFrame's position relative to its parent at the last press
    float viewTurnH = 0; // drag units: one per 5 pixels of mouse travel
    float viewTurnV = 0;
    float savedTurnH = 0; // the turn at the end of the last drag
    float savedTurnV = 0;
};

// What one mouse move during a drag asks of the scene frames.
struct DragStep {
    DragAction action = DragAction::None;
    Quaternion rotation; // rotationFrame's orientation relative to its parent (Turn)
    Vec3 dollyPosition;  // dollyFrame's position relative to its parent (Zoom, Pan)
};

// A button went down at (x, y) with dollyFrame at dollyPosition.
void BeginDrag(NavigationState &state, float x, float y, const Vec3 &dollyPosition);

// A move to (x, y) with button and shift (1 Shift, 2 Ctrl, 4 Alt) held. Outside a drag, and
// for buttons that mean nothing in the scheme, nothing changes.
DragStep DragMove(NavigationState &state, int mouseControl, int button, int shift, float x, float y,
                  double modelExtent);

// A button was released at (x, y): the turn reached is kept for the next drag. True when the
// release counts as a click (no travel at all since the press).
bool EndDrag(NavigationState &state, float x, float y);

// The turn of view index 0 "Front" .. 5 "Bottom" (any other index keeps the current turn);
// the saved turn follows. Returns rotationFrame's orientation.
Quaternion PresetView(NavigationState &state, int index);

// The orientation of rotationFrame for a turn.
Quaternion TurnQuaternion(float viewTurnH, float viewTurnV);

} // namespace hf
