// The seam between the scene and the back end: the frame's draws, read off the scene's camera,
// renderers, particle systems and canvases, and off every DrawSource.
#include "platform/backend/scene_collect.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/paint/components/paint_components.h"
#include "platform/paint/components/wet_layer.h"
#include "platform/render/render.h"

namespace sudsy {
namespace {

// Blends all four channels, alpha included; t is not clamped, so callers keep it within 0 to 1.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void CollectCamera(gfx::DrawList& list) {
    Camera* camera = Camera::main();
    // Without a main camera the list's camera and background are left as they stand.
    if (camera == nullptr) return;
    const Transform& t = camera->transform();
    list.camera.position = t.position();
    list.camera.rotation = t.rotation();
    list.camera.fieldOfView = camera->fieldOfView;
    list.camera.nearClip = camera->nearClipPlane;
    list.camera.farClip = camera->farClipPlane;
    // The camera's colour at the top, fading lighter toward the horizon: the soft sky.
    list.background.top = camera->backgroundColor;
    // Moves each channel 55% of the way to white: 0.2 becomes 0.2 + 0.8 * 0.55 = 0.64.
    list.background.bottom = Mix(camera->backgroundColor, {1, 1, 1, 1}, 0.55f);
}

gfx::MaterialParams Params(const Material* m) {
    gfx::MaterialParams p;
    // A renderer without a material draws with the defaults of MaterialParams.
    if (m == nullptr) return p;
    p.color = m->color;
    p.smoothness = m->smoothness;
    p.emission = m->emission;
    p.patternColor = m->textureColor;
    p.patternScale = m->textureScale;
    switch (m->texture) {
        case MaterialKind::Glass:
            p.look = gfx::SurfaceLook::Glass;
            break;
        case MaterialKind::Metal:
            p.look = gfx::SurfaceLook::Metal;
            break;
        case MaterialKind::Cloth:
            p.look = gfx::SurfaceLook::Cloth;
            p.pattern = gfx::SurfacePattern::Weave;
            break;
        case MaterialKind::Dirt:
            p.pattern = gfx::SurfacePattern::Grime;
            break;
        case MaterialKind::Foam:
            p.pattern = gfx::SurfacePattern::Bubbles;
            break;
        case MaterialKind::Plain:
        case MaterialKind::Plastic:
            break;
    }
    // The metallic value counts only while the look is still Plastic, so glass and cloth keep
    // theirs however metallic they are.
    if (m->metallic >= 0.5f && p.look == gfx::SurfaceLook::Plastic)
        p.look = gfx::SurfaceLook::Metal;
    return p;
}

// Gives null when the mesh asset or filter is missing, or for another kind of renderer, and
// CollectMeshes then skips it. Sharing ownership lets the draw keep the mesh alive.
std::shared_ptr<const Mesh> SharedMesh(const Renderer& r) {
    if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&r))
        return skinned->meshAsset() ? skinned->meshAsset()->mesh() : nullptr;
    if (const auto* plain = dynamic_cast<const MeshRenderer*>(&r)) {
        const MeshFilter* filter = plain->filter();
        return filter && filter->mesh() ? filter->mesh()->mesh() : nullptr;
    }
    return nullptr;
}

gfx::LayerLook LookOf(PaintLook look) {
    switch (look) {
        case PaintLook::Dirt:
            return gfx::LayerLook::Dirt;
        case PaintLook::Foam:
            return gfx::LayerLook::Foam;
        case PaintLook::Liquid:
            return gfx::LayerLook::Liquid;
        case PaintLook::Grime:
            return gfx::LayerLook::Grime;
        // Auto has no look of its own here; AddLayers passes the resolved look, and an Auto that
        // still arrives is drawn as plain.
        case PaintLook::Auto:
        case PaintLook::Plain:
            return gfx::LayerLook::Plain;
    }
    return gfx::LayerLook::Plain;
}

// The object's paintable layers lie over its surface in the order they were added (dirt first,
// then foam). Like a material's texture, a layer shows whether or not it is being painted.
void AddLayers(Object& object, gfx::MeshDraw& d) {
    for (PaintableLayer* p : object.GetComponents<PaintableLayer>()) {
        const PaintLayer* layer = p->layer();
        if (layer == nullptr) continue;
        // An object can carry several layers, so the wetness is matched by the layer it points to;
        // the first WetLayer found might belong to another one.
        const WetLayer* wet =
            object.FindComponent<WetLayer>([&](const WetLayer& w) { return w.layer.get() == p; });
        // A dry layer shows nothing; its changes wait in its dirty rectangle until it is wet.
        if (wet != nullptr && wet->dry()) continue;
        gfx::LayerTexture t;
        // The layer's address serves as its id, so it stays the same from frame to frame while the
        // layer lives.
        t.id = reinterpret_cast<uintptr_t>(layer);
        // A borrowed pointer, not a copy: the layer has to outlive the use of this draw list.
        t.texels = layer->texture().texels().data();
        t.width = layer->texture().width();
        t.height = layer->texture().height();
        // Taken only after the skips above. Taking it for a layer that is then not drawn would
        // lose the changes it describes.
        const TexelRect dirty = p->TakeDirtyRect();
        t.dirty = {dirty.x, dirty.y, dirty.width, dirty.height};
        t.look = LookOf(p->resolvedLook());
        t.tint = p->color;
        t.opacity = p->opacity;
        t.detailScale = p->detailScale;
        if (wet != nullptr) {
            // Wetness replaces the look resolved above, while tint, opacity and detail scale still
            // apply.
            t.look = gfx::LayerLook::Wet;
            // The clock and the drying time are both scaled to ticks, so the two can be compared
            // directly.
            t.wetNow = static_cast<float>(wet->clock() * kWetTicksPerSecond);
            t.dryTicks = wet->dryTime * kWetTicksPerSecond;
        }
        d.layers.push_back(t);
    }
}

void CollectMeshes(Engine& engine, gfx::DrawList& list) {
    for (Renderer* r : engine.Service<RenderWorld>().renderers()) {
        if (!r->isActiveAndEnabled()) continue;
        std::shared_ptr<const Mesh> mesh = SharedMesh(*r);
        // Skips renderers with no mesh or no vertices, so each draw in the list has geometry.
        if (!mesh || mesh->positions.empty()) continue;
        gfx::MeshDraw d;
        d.mesh = mesh;
        d.world = r->transform().localToWorld();
        // The list is checked before material() is called, and an empty one leads to the defaults
        // in Params.
        d.material = Params(r->sharedMaterials().empty() ? nullptr : r->material().get());
        // Blend shapes and deformers are worked out by the scene; the back end sends the
        // result only when it changes.
        if (&r->drawPositions() != &mesh->positions) {
            // The test compares addresses, not vertices: a different vector means the scene
            // deformed this renderer's mesh. The pointers are borrowed from the renderer, and the
            // version tells when their contents have changed.
            d.positions = &r->drawPositions();
            d.normals = &r->drawNormals();
            d.vertexVersion = r->vertexVersion();
        }
        // Tells apart renderers that share one mesh, since each may be deformed differently.
        d.instanceId = reinterpret_cast<uintptr_t>(r);
        AddLayers(r->object(), d);
        list.meshes.push_back(std::move(d));
    }
}

// A system's look from its renderer's material: foam bubbles, water drops, glints, confetti.
gfx::BillboardShape ShapeOf(const Material* m) {
    if (m == nullptr) return gfx::BillboardShape::Dot;
    switch (m->texture) {
        case MaterialKind::Foam:
            return gfx::BillboardShape::Bubble;
        case MaterialKind::Glass:
            return gfx::BillboardShape::Droplet;
        case MaterialKind::Metal:
            return gfx::BillboardShape::Spark;
        case MaterialKind::Cloth:
            return gfx::BillboardShape::Confetti;
        case MaterialKind::Plastic:
            return gfx::BillboardShape::Star;
        case MaterialKind::Plain:
        case MaterialKind::Dirt:
            return gfx::BillboardShape::Dot;
    }
    return gfx::BillboardShape::Dot;
}

void CollectParticles(Engine& engine, gfx::DrawList& list) {
    for (ParticleSystem* system : engine.Service<RenderWorld>().particleSystems()) {
        // A system with no live particles adds no batch.
        if (!system->isActiveAndEnabled() || system->particleCount() == 0) continue;
        const auto* look = system->object().GetComponent<ParticleSystemRenderer>();
        // A disabled renderer hides the system, but a missing one does not: its particles are
        // drawn as untinted dots.
        if (look != nullptr && !look->enabled()) continue;
        const Material* material =
            look && !look->sharedMaterials().empty() ? look->sharedMaterial().get() : nullptr;
        gfx::BillboardBatch batch;
        batch.shape = ShapeOf(material);
        // Sparks add their light, and so does any shape whose material has emission: foam with
        // emission (0.1, 0, 0) gives additive bubbles.
        batch.additive =
            batch.shape == gfx::BillboardShape::Spark ||
            (material && material->emission.r + material->emission.g + material->emission.b > 0);
        const Color tint = material ? material->color : Color{1, 1, 1, 1};
        for (const Particle& p : system->particles()) {
            gfx::Billboard b;
            b.position = system->WorldPosition(p);
            b.size = system->SizeOf(p);
            // The material's colour multiplies the particle's own, alpha included, so a
            // half-transparent material halves each particle's alpha.
            b.color = Times(system->ColorOf(p), tint);
            // Each particle turns its own way, from where it was born.
            b.rotation = (p.startSize * 997.0f + p.lifetime * 131.0f) + p.age * 90.0f;
            batch.particles.push_back(b);
        }
        list.particles.push_back(std::move(batch));
    }
}

}  // namespace

// Rebuilds the list from the scene's current state. Clearing comes first because every collector
// appends; the scene's own draws go in next, then those of the draw sources, and the ad overlay
// goes last.
void BuildDrawList(Engine& engine, Vec2 screenSize, gfx::DrawList& list) {
    list.ClearDraws();
    CollectCamera(list);
    CollectMeshes(engine, list);
    CollectParticles(engine, list);
    scene_collect::CollectCanvases(engine, screenSize, list);
    for (const auto& object : engine.objects()) {
        // Dead objects can still be in the engine's list, so both they and their components are
        // tested before use.
        if (!object->alive() || !object->activeInHierarchy()) continue;
        for (const auto& component : object->components()) {
            if (!component->alive() || !component->enabled()) continue;
            // Any component that also implements DrawSource takes part, with no registration; the
            // others give null and are passed over.
            if (auto* source = dynamic_cast<DrawSource*>(component.get()))
                source->AddDraws(list, screenSize);
        }
    }
    scene_collect::CollectAdOverlay(screenSize, list);
}

}  // namespace sudsy
