#pragma once
// What carving asks of an obstacle: a version that changes whenever its carved shape must be
// redone, and its carving record (shape, centre, size, axes, world bounds).
#include <cstdint>
#include "Modules/AI/Carving/CarveHull.h"

class CarveObstacle
{
public:
    virtual ~CarveObstacle() = default;
    virtual int32_t GetCarveVersion() const = 0;
    virtual void FillCarveRecord(CarveShape& outRecord) const = 0;
};
