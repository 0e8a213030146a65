#pragma once
// angleToDirection: which of n pictures drawn around the circle shows a unit
// turned to angle degrees. Index 0 is centred on 90 degrees and the index grows
// as the angle falls (n = 4: 90, 0, 270, 180 give 0, 1, 2, 3). Any angle is
// brought into [0, 360) first; n below 1 gives 0.

int angleToDirection(float angle, int n);
