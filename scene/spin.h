// The camera's spin about the vertical axis, one step per frame. Kept apart from renderFrame so
// that the step can be driven without drawing a frame.
#pragma once

// Adds delta * 30 degrees to the spin angle; if the sum is above 360, takes 360 off once (a
// jump past 720 is brought back over the following frames). Returns the new angle.
float advanceSpin(float delta);
// The angle as the last step left it, 0 before the first.
float currentSpin();
