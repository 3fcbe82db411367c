#pragma once

#include "platform/rm/ChangeClock.h"
#include "platform/rm/Color.h"

namespace hf::rm {

// Surface properties of faces. Colours are given as the caller holds them and saturate at
// full scale. An emissive colour adds to the lit colour (self-illuminated materials give white).
// A power of 0 means no specular highlight.
class Material {
public:
    explicit Material(float power = 0)
        : power_(power)
    {}

    void SetPower(float power)
    {
        power_ = power;
        ChangeClock::Tick();
    }
    float GetPower() const { return power_; }
    void SetEmissive(float r, float g, float b)
    {
        emissive_ = Sat(r, g, b);
        ChangeClock::Tick();
    }
    ColorF GetEmissive() const { return emissive_; }
    void SetAmbient(float r, float g, float b)
    {
        ambient_ = Sat(r, g, b);
        ChangeClock::Tick();
    }
    ColorF GetAmbient() const { return ambient_; }
    void SetSpecular(float r, float g, float b)
    {
        specular_ = Sat(r, g, b);
        ChangeClock::Tick();
    }
    ColorF GetSpecular() const { return specular_; }

private:
    static ColorF Sat(float r, float g, float b) { return {Saturate(r), Saturate(g), Saturate(b)}; }

    float power_;
    ColorF emissive_{};
    ColorF ambient_{1, 1, 1};
    ColorF specular_{};
};

} // namespace hf::rm
