#pragma once
// The base of every object of the Metal layer: reference counted (NSObject), named by its class,
// answering which protocols it conforms to and which messages it responds to (the back end tests
// encoders with conformsToProtocol: and optional methods with respondsToSelector:), and carrying
// an optional label.
#include <string>
#include "Platform/Foundation/NSObject.h"

class MTLObject : public NSObject
{
public:
    // The class name ("MTLBuffer", "MTLRenderCommandEncoder", ...).
    virtual const char* className() const = 0;
    // The protocol the object's class adopts ("MTLBuffer", "MTLRenderCommandEncoder", ...), or
    // null for plain descriptor classes.
    virtual const char* protocolName() const { return nullptr; }

    // True for the object's own protocol and the protocols it inherits ("MTLResource" for
    // buffers and textures, "MTLCommandEncoder" for encoders).
    bool conformsToProtocol(const char* protocol) const;
    // True when the object's protocol (or class) declares the message on the running system.
    bool respondsToSelector(const char* selector) const;

    const std::string& label() const { return m_Label; }
    void setLabel(const char* label) { m_Label = label != nullptr ? label : ""; }
    bool hasLabel() const { return !m_Label.empty(); }

protected:
    ~MTLObject() override = default;

private:
    std::string m_Label;
};

// Retains the new value (null accepted), releases the old and stores the new: the rule of every
// field that keeps a Metal object.
template <class T>
void MTLAssign(T*& field, T* value)
{
    if (value != nullptr)
        value->retain();
    if (field != nullptr)
        field->release();
    field = value;
}

template <class T>
void MTLRelease(T*& field)
{
    if (field != nullptr)
        field->release();
    field = nullptr;
}
