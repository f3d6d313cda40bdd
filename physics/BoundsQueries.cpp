#include "physics/BoundsQueries.h"

bool CalculateLocalAABB(Quarn::GameObject& gameObject, AABB& out)
{
    // The sources are a renderer (class 25) and a mesh filter (class 33), whose classes have no
    // code in this player yet: no game object carries either, so every one reports the empty box.
    out = AABB();
    return false;
}
