/*
 * Prints a text fingerprint of each live cloth on selected frames, so that runs can be compared
 * line by line. Each call advances a process-wide counter while the option is on, then hashes the
 * drawn positions, finds their height range and tests them against the renderer's box. It must be
 * called once per frame, or the interval no longer counts frames.
 */
#include "shell/testing/ClothDigest.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "core/GameObject.h"
#include "physics/cloth/Cloth.h"
#include "physics/cloth/ClothRenderer.h"
#include "platform/app/HostApplication.h"
#include "shell/testing/ParticleDigest.h"

namespace
{
long long g_Frames = 0;
}  // namespace

void ClothDigestAfterFrame()
{
    HostApplication* app = HostApplication::Shared();
    if (app == nullptr || app->GetOptions().clothDigest <= 0)
        return;
    const HostProcessOptions& options = app->GetOptions();
    ++g_Frames;
    // With an interval of 10 and a frame limit of 25, frames 10, 20 and 25 print.
    if (g_Frames % options.clothDigest != 0 && g_Frames != options.frameLimit)
        return;
    for (Quarn::Cloth* cloth : Quarn::Cloth::GetLiveCloths())
    {
        const std::vector<Vector3f>& positions = *cloth->m_DrawPositions;
        // The smaller count keeps the hash and both loops inside the position array.
        const size_t count = std::min<size_t>(cloth->m_DrawVertexCount, positions.size());
        const uint64_t hash = Fnv1a64(positions.data(), count * sizeof(Vector3f));
        float top = count > 0 ? positions[0].y : 0.0f, bottom = top;
        for (size_t i = 1; i < count; ++i)
        {
            top = std::max(top, positions[i].y);
            bottom = std::min(bottom, positions[i].y);
        }
        Quarn::GameObject& gameObject = cloth->GetGameObject();
        ClothRenderer* renderer =
            static_cast<ClothRenderer*>(Quarn::FindComponentOfClass(gameObject, ClothRenderer::kClassID));
        int inBounds = 0;
        if (renderer != nullptr)
        {
            const AABB& box = renderer->GetTransformInfo().worldAABB;
            // Starts as inside, so a cloth with a renderer but no vertices reports 1.
            inBounds = 1;
            for (size_t i = 0; i < count; ++i)
                for (int a = 0; a < 3; ++a)
                    if (std::fabs(positions[i][a] - box.m_Center[a]) > box.m_Extent[a] + 1e-4f)
                        inBounds = 0;
        }
        std::printf("cloth %s vertices %zu positions %016" PRIx64 " top %.4f bottom %.4f inBounds %d\n",
                    gameObject.GetName(), count, hash, (double)top, (double)bottom, inBounds);
    }
    std::fflush(stdout);
}
