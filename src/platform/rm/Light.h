#pragma once

#include "platform/rm/ChangeClock.h"

#include "platform/rm/Color.h"

namespace hf::rm {

// The light kinds under their retained-mode numbers. A point light shines from its frame's
// origin in all directions, a directional light along +Z of its frame; an ambient light lights
// every face alike. Spot lights are drawn as point lights, parallel-point lights as
// directional ones. Lights do not fall off with distance.
enum class LightType { Ambient = 0, Point = 1, Spot = 2, Directional = 3, ParallelPoint = 4 };

class Light {
public:
    Light(LightType type, ColorF color)
        : type_(type)
        , color_(color)
    {}

    LightType GetType() const { return type_; }
    void SetType(LightType type)
    {
        type_ = type;
        ChangeClock::Tick();
    }
    // Components 0..1; beyond full scale they saturate.
    void SetColorRGB(float r, float g, float b)
    {
        color_ = {Saturate(r), Saturate(g), Saturate(b)};
        ChangeClock::Tick();
    }
    void SetColor(Color packed)
    {
        color_ = Unpack(packed);
        ChangeClock::Tick();
    }
    ColorF GetColor() const { return color_; }

private:
    LightType type_;
    ColorF color_;
};

} // namespace hf::rm
