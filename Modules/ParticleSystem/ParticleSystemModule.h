#pragma once
// What every particle module shares: the defaults operation and the "enabled" switch that opens
// each module's stored node.
//
//   class SizeModule : public ParticleSystemModule { ... };
//   template <class T> void SizeModule::Transfer(T& transfer) { TransferEnabled(transfer); ... }

// Settings records that can be put back to their defaults.
class IParticleSystemProperties
{
public:
    virtual ~IParticleSystemProperties() = default;
    virtual void SetDefaults() = 0;
};

class ParticleSystemModule : public IParticleSystemProperties
{
public:
    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    // The start of every module's node: one byte, then alignment to 4 bytes. A checked read
    // without the field keeps the value.
    template <class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled = false;
};
