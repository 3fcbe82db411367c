/*
 * Turns mouse travel into view changes as plain arithmetic on NavigationState, without touching a
 * scene frame. BeginDrag records the press, DragMove measures each move from that press, and
 * EndDrag banks the turn for the next drag. PresetView writes the same turn fields, so a drag
 * started after a preset continues from it.
 */
#include "preview/Navigation.h"

namespace hf {

DragAction DragActionFor(int mouseControl, int button)
{
    if (mouseControl == 0) {
        switch (button) {
        case 1:
            return DragAction::Turn;
        case 2:
            return DragAction::Zoom;
        case 3:
            return DragAction::Pan;
        default:
            return DragAction::None;
        }
    }
    switch (button) {
    case 2:
        return DragAction::Turn;
    case 3:
        return DragAction::Zoom;
    case 5:
        return DragAction::Pan;
    default:
        return DragAction::None;
    }
}

void BeginDrag(NavigationState &state, float x, float y, const Vec3 &dollyPosition)
{
    state.dragOriginX = x;
    state.dragOriginY = y;
    state.dollyOrigin = dollyPosition;
    state.dragging = true;
}

Quaternion TurnQuaternion(float viewTurnH, float viewTurnV)
{
    // A drag of 50 pixels to the right from rest gives viewTurnH 10, hence an angle of -1 radian.
    return MakeQuaternion(-viewTurnH / 10, -viewTurnV / 10, 0);
}

DragStep DragMove(NavigationState &state, int mouseControl, int button, int shift, float x, float y,
                  double modelExtent)
{
    DragStep step;
    if (!state.dragging)
        return step;
    const float dX = x - state.dragOriginX;
    const float dY = y - state.dragOriginY;
    step.action = DragActionFor(mouseControl, button);
    const Vec3 &o = state.dollyOrigin;
    switch (step.action) {
    case DragAction::None:
        break;
    case DragAction::Turn:
        state.viewTurnH = dX / 5 + state.savedTurnH;
        state.viewTurnV = dY / 5 + state.savedTurnV;
        // Shift alone rolls the view about the line of sight; the horizontal turn is still
        // tracked and shows at the next drag without Shift.
        step.rotation = shift == 1 ? MakeQuaternion(0, 0, -state.viewTurnV / 10)
                                   : TurnQuaternion(state.viewTurnH, state.viewTurnV);
        break;
    case DragAction::Zoom:
        // Measured from the press, so moves don't accumulate rounding: 30 pixels of vertical
        // travel shift z by one modelExtent.
        step.dollyPosition = {o.x, o.y,
                              static_cast<float>(o.z + (double{dY} / 5) * (modelExtent / 6))};
        break;
    case DragAction::Pan:
        // Vertical travel shifts x by one modelExtent per 100 pixels; horizontal travel shifts y
        // by a fifth of that.
        step.dollyPosition = {static_cast<float>(o.x + (double{dY} / 5 / 20) * modelExtent),
                              static_cast<float>(o.y - (double{dX} / 5 / 20) * (modelExtent / 5)),
                              o.z};
        break;
    }
    return step;
}

bool EndDrag(NavigationState &state, float x, float y)
{
    state.savedTurnH = state.viewTurnH;
    state.savedTurnV = state.viewTurnV;
    state.dragging = false;
    const float dX = x - state.dragOriginX;
    const float dY = y - state.dragOriginY;
    return dX == 0 && dY == 0;
}

Quaternion PresetView(NavigationState &state, int index)
{
    // 31.5 comes out as 3.15 radians, about a half turn, and 15.6 as about a quarter.
    // MakeQuaternion doesn't halve its second angle, so 7.8 is already a vertical quarter turn.
    static constexpr float kTurns[6][2] = {{0, 0},     {31.5f, 0}, {-15.6f, 0},
                                           {15.6f, 0}, {0, 7.8f},  {0, -7.8f}};
    if (index >= 0 && index < 6) {
        state.viewTurnH = kTurns[index][0];
        state.viewTurnV = kTurns[index][1];
    }
    state.savedTurnH = state.viewTurnH;
    state.savedTurnV = state.viewTurnV;
    return TurnQuaternion(state.viewTurnH, state.viewTurnV);
}

} // namespace hf
