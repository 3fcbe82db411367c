#pragma once

#include "platform/rm/Color.h"
#include "platform/rm/Frame.h"
#include "platform/rm/FrameInterpolator.h"
#include "platform/rm/Light.h"
#include "platform/rm/Material.h"
#include "platform/rm/MeshBuilder.h"
#include "platform/rm/Texture.h"
#include "platform/rm/Viewport.h"

#include <memory>

namespace hf::rm {

// The retained-mode root: it makes the scene's objects. Objects of every root mix freely, so a
// face made by one root goes into a mesh made by another.
class Direct3DRM {
public:
    // A frame below parent, or a frame of its own (a new scene) when parent is null.
    FramePtr CreateFrame(const FramePtr &parent);
    std::shared_ptr<MeshBuilder> CreateMeshBuilder();
    std::shared_ptr<Face> CreateFace();
    std::shared_ptr<Material> CreateMaterial(float power);
    // Components 0..1; beyond full scale they saturate.
    std::shared_ptr<Light> CreateLightRGB(LightType type, float r, float g, float b);
    std::shared_ptr<Light> CreateLight(LightType type, Color packed);
    std::shared_ptr<Texture> CreateTexture(std::shared_ptr<const Image32> image);
    std::shared_ptr<FrameInterpolator> CreateInterpolator();

    // Palette settings for 8-bit devices: kept, and shown by nothing, since every canvas draws
    // in true colour.
    void SetDefaultTextureColors(int colors) { textureColors_ = colors; }
    int GetDefaultTextureColors() const { return textureColors_; }
    void SetDefaultTextureShades(int shades) { textureShades_ = shades; }
    int GetDefaultTextureShades() const { return textureShades_; }

private:
    int textureColors_ = 256;
    int textureShades_ = 16;
};

// The DirectX root object that the canvas hands out.
class DirectX7 {
public:
    std::shared_ptr<Direct3DRM> Direct3DRMCreate();
    // Four components 0..1 packed as red + 256 * green + 65536 * blue + 2^24 * alpha;
    // components beyond full scale saturate.
    Color CreateColorRGBA(float r, float g, float b, float a) const;
    // The vector scaled to length 1; a zero vector stays zero.
    Vec3 VectorNormalize(const Vec3 &v) const;
};

// The drawing device's settings. The canvas always filters textures bilinearly and draws in
// true colour; the values are kept for those who ask.
class Device {
public:
    void SetTextureQuality(int quality) { textureQuality_ = quality; }
    int GetTextureQuality() const { return textureQuality_; }
    void SetShades(int shades) { shades_ = shades; }
    int GetShades() const { return shades_; }

private:
    int textureQuality_ = 0;
    int shades_ = 32;
};

// What a canvas owns: the DirectX root, its retained-mode root, the device, the scene frame
// and the viewport with its camera (a child of the scene frame).
struct CanvasScene {
    std::shared_ptr<DirectX7> directX;
    std::shared_ptr<Direct3DRM> rm;
    std::shared_ptr<Device> device;
    FramePtr scene;
    std::shared_ptr<Viewport> viewport;

    static CanvasScene Create(float width, float height);
};

} // namespace hf::rm
