#pragma once
// The Metal framework as a bundle whose classes are found by name (classNamed:), the way the
// back end reaches every descriptor class it instantiates. A class the running system lacks
// (listed in the device profile's missing classes) is not found.
//
//   MTLFrameworkBundle* bundle = MTLFrameworkBundle::Load();
//   const MTLClass* descriptorClass = bundle->classNamed("MTLTextureDescriptor");
//   MTLObject* descriptor = descriptorClass->alloc();   // a new MTLTextureDescriptor
#include "Platform/Metal/MTLObject.h"

struct MTLClass
{
    const char* name;
    // A new instance with one reference.
    MTLObject* (*alloc)();
    // Whether instances respond to the message (the class's own rules and methods added at run
    // time).
    bool instancesRespondToSelector(const char* selector) const;
    // Gives the class a method it lacks (an empty one: the message is accepted and ignored).
    void addMethod(const char* selector) const;
};

class MTLFrameworkBundle : public MTLObject
{
public:
    // The process's bundle, "/System/Library/Frameworks/Metal.framework" (never released).
    static MTLFrameworkBundle* Load();
    const char* className() const override { return "NSBundle"; }
    const char* bundlePath() const { return "/System/Library/Frameworks/Metal.framework"; }
    // The class of that name, or null when the system lacks it.
    const MTLClass* classNamed(const char* name) const;
};

// The frame-capture entry (its class is looked up with the descriptor classes).
class MTLCaptureManager : public MTLObject
{
public:
    const char* className() const override { return "MTLCaptureManager"; }
    static MTLCaptureManager* sharedCaptureManager();
    bool isCapturing() const { return false; }
};
