#pragma once
// The process-wide default curve and gradient values ("Particles" label): Constant 1.0 and
// white. Script getters that have no particle system to read hand out their script forms. Both
// are made during the static start-up walk and destroyed at exit.
class MinMaxCurve;
class MinMaxGradient;

const MinMaxCurve& GetDefaultMinMaxCurve();
const MinMaxGradient& GetDefaultMinMaxGradient();
