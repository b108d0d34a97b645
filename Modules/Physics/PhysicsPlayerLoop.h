#pragma once
// The physics systems of the player loop: in a frame that runs a fixed step, interpolated bodies
// first go back to their simulated poses; each fixed step simulates the default physics scene
// (after the scripts' fixed updates) and delivers its collision and trigger messages; before the
// scripts' updates, interpolated bodies are placed between their last two poses.
//
//   InstallPhysicsPlayerLoopSystems();   // the module's start-up
//   PlayerLoop();                        // the physics slots now run
//
// Main thread only.

void InstallPhysicsPlayerLoopSystems();
// Empties the physics slots (the module's shutdown).
void RemovePhysicsPlayerLoopSystems();

// The three systems, callable on their own.
void PhysicsResetInterpolatedTransformPosition();
void PhysicsFixedUpdate();
void PhysicsUpdate();
