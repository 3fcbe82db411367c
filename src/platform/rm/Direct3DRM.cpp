/*
 * Makes the objects of a retained-mode scene and hands each out as a shared pointer, checking or
 * clamping some inputs first. CanvasScene::Create shows the order: the DirectX root makes the
 * retained-mode root, which makes the scene frame and then the camera frame below it.
 */
#include "platform/rm/Direct3DRM.h"

#include "base/Error.h"

namespace hf::rm {

FramePtr Direct3DRM::CreateFrame(const FramePtr &parent)
{
    auto frame = std::make_shared<Frame>();
    if (parent)
        parent->AddChild(frame);
    return frame;
}

std::shared_ptr<MeshBuilder> Direct3DRM::CreateMeshBuilder()
{
    return std::make_shared<MeshBuilder>();
}

std::shared_ptr<Face> Direct3DRM::CreateFace()
{
    return std::make_shared<Face>();
}

std::shared_ptr<Material> Direct3DRM::CreateMaterial(float power)
{
    return std::make_shared<Material>(power);
}

std::shared_ptr<Light> Direct3DRM::CreateLightRGB(LightType type, float r, float g, float b)
{
    // Light's constructor stores its colour as given, so the clamping has to happen here.
    return std::make_shared<Light>(type, ColorF{Saturate(r), Saturate(g), Saturate(b)});
}

std::shared_ptr<Light> Direct3DRM::CreateLight(LightType type, Color packed)
{
    return std::make_shared<Light>(type, Unpack(packed));
}

std::shared_ptr<Texture> Direct3DRM::CreateTexture(std::shared_ptr<const Image32> image)
{
    // A 4 x 2 image needs exactly 8 pixels. The cast comes before the multiplication so that the
    // product is formed in size_t.
    if (!image || image->empty()
        || image->pixels.size() != static_cast<std::size_t>(image->width) * image->height)
        throw Error("The texture has no image.");
    return std::make_shared<Texture>(std::move(image));
}

std::shared_ptr<FrameInterpolator> Direct3DRM::CreateInterpolator()
{
    return std::make_shared<FrameInterpolator>();
}

std::shared_ptr<Direct3DRM> DirectX7::Direct3DRMCreate()
{
    return std::make_shared<Direct3DRM>();
}

Color DirectX7::CreateColorRGBA(float r, float g, float b, float a) const
{
    return PackColor(r, g, b, a);
}

Vec3 DirectX7::VectorNormalize(const Vec3 &v) const
{
    const Vec3d d = ToVec3d(v);
    const double l = Length(d);
    // Written as a negation so that a NaN length also gives the zero vector. (3, 0, 4) has length
    // 5 and becomes (0.6, 0, 0.8).
    if (!(l > 0))
        return {};
    return ToVec3(d * (1 / l));
}

CanvasScene CanvasScene::Create(float width, float height)
{
    CanvasScene c;
    c.directX = std::make_shared<DirectX7>();
    c.rm = c.directX->Direct3DRMCreate();
    c.device = std::make_shared<Device>();
    c.scene = c.rm->CreateFrame(nullptr);
    c.viewport = std::make_shared<Viewport>(c.rm->CreateFrame(c.scene), width, height);
    return c;
}

} // namespace hf::rm
