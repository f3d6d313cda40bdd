// The physics library's scenes (see PhysicsLibrary.h).
#include "platform/physics/detail/LibraryObjects.h"

#include <LinearMath/btPoolAllocator.h>

// The order matters: the world pose comes from the actor and local poses, and Bullet's transform
// is set after it. The broadphase keeps its own box per object, so without the last call pairs and
// queries would go on using the old place. A shape with no object in the world has no handle and
// skips that.
void NxShapeImpl::UpdateWorld()
{
    worldPose = Multiply(actorPose, localPose);
    RefreshFieldGeometry();
    object.setWorldTransform(ObjectTransform());
    if (scene != nullptr && object.getBroadphaseHandle() != nullptr)
        scene->impl()->world.updateSingleAabb(&object);
}

void NxScene::setGravity(const NxVec3& gravity)
{
    // Our own copy is what getGravity returns, so the caller gets back the value it set without
    // asking Bullet.
    m_Impl->gravity = gravity;
    m_Impl->world.setGravity(ToBt(gravity));
}
void NxScene::getGravity(NxVec3& gravity) const
{
    gravity = m_Impl->gravity;
}
void NxScene::setTiming(NxReal maxTimestep, NxU32 maxIter, NxU32 method)
{
    m_Impl->maxTimestep = maxTimestep;
    m_Impl->maxIter = maxIter;
    m_Impl->timeStepMethod = method;
}

// The world pose is brought up to date first, then the body's compound, since a body's solid shape
// collides through the compound and not through its own object.
void NxShapeImpl::Changed()
{
    UpdateWorld();
    if (body != nullptr)
        body->Rebuild();
}

// Takes the shape out of the lists that point at it before its memory goes: the scene's wheels and
// the height field's users.
NxShapeImpl::~NxShapeImpl()
{
    if (wheel != nullptr)
    {
        std::vector<nxdetail::NxWheelImpl*>& wheels = scene->impl()->wheels;
        // The wheel must be in the list, as erasing the end iterator is undefined; MakeShape puts
        // it there when it makes the wheel.
        wheels.erase(std::find(wheels.begin(), wheels.end(), wheel));
        nxdetail::DeleteWheel(wheel);
    }
    ReleaseOwnShape();
    if (heightField != nullptr)
    {
        NxHeightField::Impl* field = heightField->impl();
        field->users.erase(std::remove(field->users.begin(), field->users.end(), this), field->users.end());
        // A height field released while shapes still use it lives on until the last one goes. With
        // two users, the first destructor leaves one and the second deletes the field and then the
        // record that pointed to it.
        if (field->released && field->users.empty())
        {
            Delete(field->field);
            Delete(field);
        }
    }
}

// Sets how the shape's object takes part in the world and adds or removes it to match. It can be
// called again after a flag change, because the broadphase handle tells whether the object is
// already in.
void NxShapeImpl::ApplyObjectFlags()
{
    if (IsWheel())
        return;  // no object in the world
    int collisionFlags = body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Such an object still gets contact points but pushes nothing, which is how a trigger reports
    // overlaps without blocking.
    if (IsTrigger() || InCompound())
        collisionFlags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(collisionFlags);
    // A body's solid shape has no object of its own in the world: the body's compound collides
    // for it and ray and box queries reach it through the body.
    btCollisionWorld& collisionWorld = scene->impl()->world;
    // The filter given below puts the object in the static group and masks that group out, so two
    // objects added here never form a pair with each other.
    const bool inWorld = object.getBroadphaseHandle() != nullptr;
    if (InCompound() && inWorld)
        collisionWorld.removeCollisionObject(&object);
    else if (!InCompound() && !inWorld)
        collisionWorld.addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                                          btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

// The key holds the bit patterns of four floats, so lookups are exact. Boxes of equal size with
// margins 0.04 and 0.01 get separate entries, as the margin belongs to the shared Bullet shape.
nxdetail::BoxKey nxdetail::KeyOfBox(const NxVec3& halfExtents, btScalar margin)
{
    BoxKey key;
    std::memcpy(&key[0], &halfExtents.x, 4);
    std::memcpy(&key[1], &halfExtents.y, 4);
    std::memcpy(&key[2], &halfExtents.z, 4);
    std::memcpy(&key[3], &margin, 4);
    return key;
}

// Each call counts one user and must be matched by one ReleaseSharedBox with the same key. The
// shape belongs to the scene's table, so a user must neither delete nor alter it.
btBoxShape* nxdetail::TakeSharedBox(NxScene& scene, const BoxKey& key)
{
    NxSceneImpl::SharedBox& entry = scene.impl()->sharedBoxes[key];
    if (entry.shape == nullptr)
    {
        NxVec3 halfExtents;
        btScalar margin;
        std::memcpy(&halfExtents.x, &key[0], 4);
        std::memcpy(&halfExtents.y, &key[1], 4);
        std::memcpy(&halfExtents.z, &key[2], 4);
        std::memcpy(&margin, &key[3], 4);
        entry.shape = New<btBoxShape>(ToBt(halfExtents));
        // Bullet keeps a box's outer size when its margin changes: a half extent of 0.5 is held as
        // 0.46 with margin 0.04 and as 0.49 with margin 0.01.
        entry.shape->setMargin(margin);
        entry.users = 0;
    }
    ++entry.users;
    return entry.shape;
}

bool nxdetail::SharesBoxes(NxScene& scene)
{
    return scene.impl()->shareBoxes;
}

// The count drops inside the condition: with three users the first two calls return there, and the
// third reaches 0, deletes the shape and then its entry. An unknown key is ignored.
void nxdetail::ReleaseSharedBox(NxScene& scene, const BoxKey& key)
{
    auto& boxes = scene.impl()->sharedBoxes;
    auto found = boxes.find(key);
    if (found == boxes.end() || --found->second.users > 0)
        return;
    Delete(found->second.shape);
    boxes.erase(found);
}

void NxScene::simulate(NxReal elapsedTime)
{
    nxdetail::StepScope scope(m_Impl->stepCache);
    // Zero, negative and NaN times take the detection-only branch. Otherwise the zero substeps
    // passed to Bullet mean one step of the whole time: 0.02 is stepped as 0.02, not cut into
    // slices of 1/60.
    if (elapsedTime > 0)
    {
        m_Impl->BeforeStep(elapsedTime);
        // With no object in the world (a scene of sprites has none) a step has no body, pair,
        // island or soft body to visit; of its pipeline (some 30 us a step, most of it the
        // library's profile zones and code fetched cold after the frame's rasterising) only the
        // broadphase's pass changes state of its own (its stage and counters turn). That pass
        // alone is made, so a world filled later starts from the broadphase a full step leaves.
        if (m_Impl->skipEmptySteps && m_Impl->world.getNumCollisionObjects() == 0)
            m_Impl->broadphase.calculateOverlappingPairs(&m_Impl->dispatcher);
        else
            m_Impl->world.stepSimulation(elapsedTime, 0);
        // These run even when the world's own step was skipped, so scene, joint and cloth
        // bookkeeping follows each positive step.
        m_Impl->AfterStep();
        nxdetail::JointsAfterStep(*this, elapsedTime);
        nxdetail::ClothsAfterStep(*this, elapsedTime);
    }
    else
        m_Impl->world.performDiscreteCollisionDetection();
    // Comes last because it reads the manifolds that either branch has just left in the
    // dispatcher.
    m_Impl->Report(elapsedTime);
}

// Turns this step's contact points into enter, stay, leave and touch events. The maps persist
// between steps: entries are first marked unseen, the manifolds mark those still touching, and the
// two closing loops compare that mark with the previous step, call the user and erase what was not
// seen.
void NxSceneImpl::Report(NxReal dt)
{
    for (auto& entry : contacts)
    {
        entry.second.seen = false;
        entry.second.points.clear();
        entry.second.normalForce = NxVec3{0, 0, 0};
    }
    for (auto& entry : triggers)
        entry.second.seen = false;

    btDispatcher* dispatch = world.getDispatcher();
    // A skipped walk leaves existing entries unseen, and the loops below then end and erase them.
    // Skipping is therefore right only while no entry has to live on.
    const bool walk = !skipQuietWalks || !NobodyListens();
    quietWalksSkipped += walk ? 0 : 1;
    for (int m = 0; walk && m < dispatch->getNumManifolds(); ++m)
    {
        // The manifolds lie apart in memory: the line of one a few places ahead that holds its
        // objects and its point count (the companion IDs follow them) is fetched while this one
        // is read.
        if (m + 4 < dispatch->getNumManifolds())
            __builtin_prefetch(&dispatch->getManifoldByIndexInternal(m + 4)->m_companionIdA);
        const btPersistentManifold* manifold = dispatch->getManifoldByIndexInternal(m);
        // A pair of solid objects that nobody listens to and that has no state is passed without
        // reading its points.
        if (contacts.empty() && manifold->getNumContacts() > 0)
        {
            bool trigger0 = false, trigger1 = false;
            const NxActor* actor0 = ActorOf(manifold->getBody0(), trigger0);
            const NxActor* actor1 = ActorOf(manifold->getBody1(), trigger1);
            if (actor0 != nullptr && actor1 != nullptr && !trigger0 && !trigger1)
            {
                // Groups index a 32 x 32 table, so the range is tested first; a group of 32 or
                // more counts as having no listener. The shortcut needs an empty contacts map,
                // because a kept pair must still be marked seen.
                const NxCollisionGroup g0 = actor0->getGroup(), g1 = actor1->getGroup();
                if (g0 >= 32 || g1 >= 32 || pairFlags[g0][g1] == 0)
                    continue;
            }
        }
        ContactState* state = nullptr;
        bool wanted = false;
        for (int c = 0; c < manifold->getNumContacts(); ++c)
        {
            const btManifoldPoint& point = manifold->getContactPoint(c);
            // Bullet also keeps points of shapes that are close but apart. A distance of 0.005 is
            // skipped, while 0 and -0.002 count as touching.
            if (point.getDistance() > 0)
                continue;
            NxShapeImpl* a = ShapeOf(manifold->getBody0(), point.m_index0);
            NxShapeImpl* b = ShapeOf(manifold->getBody1(), point.m_index1);
            // Points that lead to no shape, and points between two shapes of one actor, produce no
            // event.
            if (a == nullptr || b == nullptr || a->actor == b->actor)
                continue;
            if (a->IsTrigger() || b->IsTrigger())
            {
                if (a->IsTrigger() && b->IsTrigger())
                    continue;
                NxShapeImpl* trigger = a->IsTrigger() ? a : b;
                NxShapeImpl* other = trigger == a ? b : a;
                // The key is the serials of the two shapes with the trigger first, so the entry is
                // found again next step whichever body Bullet lists first.
                TriggerState& overlap = triggers[{trigger->serial, other->serial}];
                overlap.trigger = trigger;
                overlap.other = other;
                overlap.seen = true;
                break;  // one touching point is enough for an overlap
            }
            btVector3 normal = point.m_normalWorldOnB;  // from b towards a
            // The lower serial goes first, so a pair has one key whatever Bullet's order. Actors 7
            // and 3 become 3 and 7, and the normal is negated with the swap so that it still
            // points from b towards a.
            if (a->actor->m_Serial > b->actor->m_Serial)
            {
                std::swap(a, b);
                normal = -normal;
            }
            // One manifold is one pair of actors: its state is looked up once. A pair nobody
            // listens to keeps no state (it starts touching when someone starts listening), unless
            // it has one from a step when someone did, which then ends in time.
            if (state == nullptr)
            {
                const NxCollisionGroup g0 = a->actor->getGroup(), g1 = b->actor->getGroup();
                // The range test guards the table access; pairs with a group outside 0 to 31 are
                // unwanted.
                wanted = g0 < 32 && g1 < 32 && pairFlags[g0][g1] != 0;
                const std::pair<uint64_t, uint64_t> key{a->actor->m_Serial, b->actor->m_Serial};
                if (wanted)
                    state = &contacts[key];
                else if (!contacts.empty())
                {
                    auto found = contacts.find(key);
                    state = found != contacts.end() ? &found->second : nullptr;
                }
                if (state == nullptr)
                    break;
                state->actors[0] = a->actor;
                state->actors[1] = b->actor;
                state->seen = true;
            }
            if (!wanted)
                continue;  // nobody listens now: the pair's touching state is all that is kept
            ContactState& contact = *state;
            // Bullet holds one point on each surface; the report gives the middle of the two.
            const btVector3 at = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f;
            contact.points.push_back(NxContactPoint{{&a->shape, &b->shape}, FromBt(at), FromBt(normal), point.getDistance()});
            if (dt > 0)
            {
                // An impulse divided by the step time is the mean force over the step: 0.5 over
                // 0.02 gives 25. With dt of 0 nothing was solved, so the force stays zero. The sum
                // runs over the pair's points.
                const btVector3 force = normal * (point.getAppliedImpulse() / dt);
                contact.normalForce = NxVec3{contact.normalForce.x + force.x(), contact.normalForce.y + force.y(),
                                             contact.normalForce.z + force.z()};
            }
        }
    }

    NxUserTriggerReport* triggerCallback = static_cast<NxUserTriggerReport*>(triggerReport);
    for (auto it = triggers.begin(); it != triggers.end();)
    {
        // The shapes are read through stored pointers, so a shape must be forgotten by the scene
        // before it is deleted, as releaseShape does.
        TriggerState& state = it->second;
        const NxU32 flags = state.trigger->flags;
        // An overlap seen in two steps and gone in the third gives ENTER, STAY and LEAVE. The
        // entry is then erased, so a later overlap starts with ENTER again.
        NxShapeFlag status = !state.seen ? NX_TRIGGER_ON_LEAVE : state.entered ? NX_TRIGGER_ON_STAY : NX_TRIGGER_ON_ENTER;
        if (triggerCallback != nullptr && (flags & status))
            triggerCallback->onTrigger(state.trigger->shape, state.other->shape, status);
        // Set only after the status is chosen; set earlier, the first step would already report
        // STAY.
        state.entered = true;
        it = state.seen ? std::next(it) : triggers.erase(it);
    }

    NxUserContactReport* contactCallback = static_cast<NxUserContactReport*>(contactReport);
    for (auto it = contacts.begin(); it != contacts.end();)
    {
        ContactState& state = it->second;
        NxU32 events = 0;
        // The first touching step raises START_TOUCH and TOUCH together, later ones TOUCH alone,
        // and the first step apart END_TOUCH.
        if (state.seen)
            events = state.touching ? NX_NOTIFY_ON_TOUCH : (NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
        else if (state.touching)
            events = NX_NOTIFY_ON_END_TOUCH;
        const NxCollisionGroup g0 = state.actors[0] != nullptr ? state.actors[0]->getGroup() : 0;
        const NxCollisionGroup g1 = state.actors[1] != nullptr ? state.actors[1]->getGroup() : 0;
        // Only the events asked for by this pair of groups remain. With just START_TOUCH set, the
        // first step passes and a later TOUCH is masked to 0, so no call is made.
        events &= (g0 < 32 && g1 < 32) ? pairFlags[g0][g1] : 0;
        if (contactCallback != nullptr && events != 0)
        {
            // The pair borrows the state's point array, which is cleared at the next report, so a
            // callback that needs the points later must copy them. An END_TOUCH carries no points
            // and no force.
            NxContactPair pair{{state.actors[0], state.actors[1]}, state.normalForce, {0, 0, 0}, state.points.data(),
                               (NxU32)state.points.size()};
            contactCallback->onContactNotify(pair, events);
        }
        // Updated whether or not a callback ran, so a pair that gains a listener later does not
        // report a start for a touch already under way.
        state.touching = state.seen;
        it = state.seen ? std::next(it) : contacts.erase(it);
    }
}

// simulate has already stepped the world and delivered the reports before returning, so there is
// nothing to wait for and the arguments change nothing.
bool NxScene::fetchResults(NxU32, bool)
{
    return true;
}

// ---- The dispatcher's growing pools -------------------------------------------------------------

nxdetail::SceneDispatcher::SceneDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration)
{
}

nxdetail::SceneDispatcher::~SceneDispatcher()
{
    // The world went first and gave every block back; the configuration frees its own pools.
    if (m_Chunks == nullptr)
        return;
    for (std::vector<btPoolAllocator*>* chunks : {&m_Chunks->manifolds, &m_Chunks->algorithms})
        for (btPoolAllocator* chunk : *chunks)
        {
            // The chunks were built by placement new in memory from btAlignedAlloc, hence the
            // explicit destructor call followed by btAlignedFree.
            chunk->~btPoolAllocator();
            btAlignedFree(chunk);
        }
    Delete(m_Chunks);
}

// Made on first need, so a dispatcher that never grows allocates no record.
nxdetail::SceneDispatcher::Chunks& nxdetail::SceneDispatcher::TheChunks()
{
    if (m_Chunks == nullptr)
        m_Chunks = New<Chunks>();
    return *m_Chunks;
}

void nxdetail::SceneDispatcher::SetGrowing(bool grow)
{
    // Comparing first keeps a call that changes nothing, such as turning growth off when it was
    // never on, from allocating the record.
    if (grow != IsGrowing())
        TheChunks().growing = grow;
}

// Returns the first extra pool with a free block, or adds one with the element size and count of
// the given pool. A full pool of 4096 blocks thus gains another 4096. Chunks stay until the
// dispatcher is destroyed.
btPoolAllocator* nxdetail::SceneDispatcher::WithRoom(btPoolAllocator* pool, std::vector<btPoolAllocator*>& chunks)
{
    for (btPoolAllocator* chunk : chunks)
        if (chunk->getFreeCount() > 0)
            return chunk;
    void* memory = btAlignedAlloc(sizeof(btPoolAllocator), 16);
    btPoolAllocator* chunk = new (memory) btPoolAllocator(pool->getElementSize(), pool->getMaxCount());
    chunks.push_back(chunk);
    return chunk;
}

// Finds the owner of a block by address range, first in Bullet's own pool and then in the chunks.
// Null means that no pool holds it, so it came from the general allocator.
btPoolAllocator* nxdetail::SceneDispatcher::Holding(btPoolAllocator* pool, const Chunks* chunks, bool manifolds,
                                                    void* block)
{
    if (pool->validPtr(block))
        return pool;
    if (chunks != nullptr)
        for (btPoolAllocator* chunk : manifolds ? chunks->manifolds : chunks->algorithms)
            if (chunk->validPtr(block))
                return chunk;
    return nullptr;
}

// Bullet's own function does the work, but it takes memory from the pool member. That member is
// pointed at a chunk with room for the one call and put back afterwards, so the home pool is again
// the first choice next time.
btPersistentManifold* nxdetail::SceneDispatcher::getNewManifold(const btCollisionObject* body0,
                                                                const btCollisionObject* body1)
{
    btPoolAllocator* const home = m_persistentManifoldPoolAllocator;
    if (home->getFreeCount() > 0 || !IsGrowing())
        return btCollisionDispatcher::getNewManifold(body0, body1);
    m_persistentManifoldPoolAllocator = WithRoom(home, TheChunks().manifolds);
    btPersistentManifold* manifold = btCollisionDispatcher::getNewManifold(body0, body1);
    m_persistentManifoldPoolAllocator = home;
    return manifold;
}

// The pool member must name the owner during the call. Bullet returns a block to that pool only if
// it lies inside it and otherwise hands it to btAlignedFree, which would be wrong for a block
// within a chunk. Growth is not asked about, because blocks taken earlier may outlast the setting.
void nxdetail::SceneDispatcher::releaseManifold(btPersistentManifold* manifold)
{
    btPoolAllocator* const home = m_persistentManifoldPoolAllocator;
    if (btPoolAllocator* pool = Holding(home, m_Chunks, true, manifold))
        m_persistentManifoldPoolAllocator = pool;
    btCollisionDispatcher::releaseManifold(manifold);
    m_persistentManifoldPoolAllocator = home;
}

// Uses the same swap as getNewManifold, on the algorithm pool.
void* nxdetail::SceneDispatcher::allocateCollisionAlgorithm(int size)
{
    btPoolAllocator* const home = m_collisionAlgorithmPoolAllocator;
    // A block wider than the pools' (no algorithm Bullet makes is) is Bullet's to place.
    if (home->getFreeCount() > 0 || !IsGrowing() || size > home->getElementSize())
        return btCollisionDispatcher::allocateCollisionAlgorithm(size);
    m_collisionAlgorithmPoolAllocator = WithRoom(home, TheChunks().algorithms);
    void* block = btCollisionDispatcher::allocateCollisionAlgorithm(size);
    m_collisionAlgorithmPoolAllocator = home;
    return block;
}

// The counterpart of releaseManifold for algorithms: the owner is looked up in the algorithm
// chunks and the home pool is restored after the call.
void nxdetail::SceneDispatcher::freeCollisionAlgorithm(void* block)
{
    btPoolAllocator* const home = m_collisionAlgorithmPoolAllocator;
    if (btPoolAllocator* pool = Holding(home, m_Chunks, false, block))
        m_collisionAlgorithmPoolAllocator = pool;
    btCollisionDispatcher::freeCollisionAlgorithm(block);
    m_collisionAlgorithmPoolAllocator = home;
}

namespace
{
// Builds a shape from its descriptor but leaves it without an actor or body and outside the world;
// the callers add those. The descriptor's type must match its real class, as the casts below are
// unchecked.
NxShapeImpl* MakeShape(NxScene* scene, const NxShapeDesc& shapeDesc, const NxMat34& actorPose)
{
    NxShapeImpl* shape = New<NxShapeImpl>(shapeDesc.type);
    shape->scene = scene;
    shape->flags = shapeDesc.shapeFlags;
    // Called once the flags are set; releaseShape takes the count back with -1.
    scene->impl()->CountTrigger(shape, 1);
    shape->group = shapeDesc.group;
    shape->material = shapeDesc.materialIndex;
    shape->ccd = shapeDesc.ccdSkeleton;
    shape->shape.userData = shapeDesc.userData;
    shape->actorPose = actorPose;
    shape->localPose = shapeDesc.localPose;
    switch (shapeDesc.type)
    {
    case NX_SHAPE_BOX:
        shape->halfExtents = static_cast<const NxBoxShapeDesc&>(shapeDesc).dimensions;
        break;
    case NX_SHAPE_SPHERE:
        shape->radius = static_cast<const NxSphereShapeDesc&>(shapeDesc).radius;
        break;
    case NX_SHAPE_CAPSULE:
        shape->radius = static_cast<const NxCapsuleShapeDesc&>(shapeDesc).radius;
        shape->height = static_cast<const NxCapsuleShapeDesc&>(shapeDesc).height;
        shape->capsuleFlags = static_cast<const NxCapsuleShapeDesc&>(shapeDesc).flags;
        break;
    case NX_SHAPE_CONVEX:
        shape->convexMesh = static_cast<const NxConvexShapeDesc&>(shapeDesc).meshData;
        shape->meshFlags = static_cast<const NxConvexShapeDesc&>(shapeDesc).meshFlags;
        break;
    case NX_SHAPE_MESH:
        shape->triangleMesh = static_cast<const NxTriangleMeshShapeDesc&>(shapeDesc).meshData;
        shape->meshFlags = static_cast<const NxTriangleMeshShapeDesc&>(shapeDesc).meshFlags;
        break;
    case NX_SHAPE_HEIGHTFIELD:
    {
        const NxHeightFieldShapeDesc& field = static_cast<const NxHeightFieldShapeDesc&>(shapeDesc);
        shape->heightField = field.heightField;
        shape->heightScale = field.heightScale;
        shape->rowScale = field.rowScale;
        shape->columnScale = field.columnScale;
        shape->materialHighBits = field.materialIndexHighBits;
        shape->holeMaterial = field.holeMaterial;
        shape->meshFlags = field.meshFlags;
        // Registers the shape with the field, which keeps a released field alive until the shape's
        // destructor removes it again.
        field.heightField->impl()->users.push_back(shape);
        break;
    }
    case NX_SHAPE_WHEEL:
        shape->radius = static_cast<const NxWheelShapeDesc&>(shapeDesc).radius;
        shape->wheel = nxdetail::MakeWheel(static_cast<const NxWheelShapeDesc&>(shapeDesc), &shape->shape);
        scene->impl()->wheels.push_back(shape->wheel);
        break;
    }
    // Has to follow the switch, since the dimensions are only known from there on.
    shape->RebuildPrimitive();
    if (shape->ownShape == nullptr)
        shape->object.setCollisionShape(shape->BulletShape());
    // The pointer and the kind index let code that receives a bare Bullet object tell a shape's
    // object from a body's and get back to its owner.
    shape->object.setUserPointer(shape);
    shape->object.setUserIndex(kShapeObject);
    // Shapes and actors draw on one counter, so serials differ across both and give the report
    // maps an order that does not depend on addresses.
    shape->serial = scene->impl()->nextSerial++;
    shape->worldPose = Multiply(shape->actorPose, shape->localPose);
    shape->RefreshFieldGeometry();
    shape->object.setWorldTransform(shape->ObjectTransform());
    return shape;
}

void AddShapeObject(NxSceneImpl*, NxShapeImpl* shape)
{
    shape->ApplyObjectFlags();
}
}  // namespace

// The array doubles when full, with capacities 1, 2, 4, 8, and its memory comes from Bullet's
// aligned allocator like the rest of this layer. On the first call there is nothing to copy.
void NxActor::Attach(NxShape* shape)
{
    if (m_NbShapes == m_Capacity)
    {
        const size_t capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
        NxShape** grown = static_cast<NxShape**>(btAlignedAlloc(sizeof(NxShape*) * capacity, 16));
        if (m_NbShapes != 0)
            std::memcpy(grown, m_Shapes, sizeof(NxShape*) * m_NbShapes);
        btAlignedFree(m_Shapes);
        m_Shapes = grown;
        m_Capacity = capacity;
    }
    m_Shapes[m_NbShapes++] = shape;
    shape->impl()->actor = this;
}

// The old group's count must drop before m_Group is overwritten, as the old number is lost after
// that.
void NxActor::setGroup(NxCollisionGroup group)
{
    m_Scene->impl()->CountActor(m_Group, -1);
    m_Scene->impl()->CountActor(group, 1);
    m_Group = group;
}

NxActor* NxScene::createActor(const NxActorDesc& desc)
{
    if (!desc.globalPose.IsFinite() || (desc.shape != nullptr && !desc.shape->isValid()))
        return nullptr;
    // Without a body the actor is static and needs a shape; with one, the body must be valid and
    // the shape may be absent.
    if (desc.body == nullptr ? desc.shape == nullptr : !desc.body->isValid())
        return nullptr;
    if (desc.body != nullptr && desc.shape != nullptr && desc.shape->type == NX_SHAPE_HEIGHTFIELD)
        return nullptr;  // height fields are static
    NxActor* actor = New<NxActor>(this);
    actor->userData = desc.userData;
    actor->m_Group = desc.group;
    m_Impl->CountActor(desc.group, 1);
    actor->m_Serial = m_Impl->nextSerial++;
    m_Impl->actors.push_back(actor);
    if (desc.body == nullptr)
    {
        NxShapeImpl* shape = MakeShape(this, *desc.shape, desc.globalPose);
        // Attach sets the shape's actor before its object enters the world, so the object is never
        // there without an owner.
        actor->Attach(&shape->shape);
        AddShapeObject(m_Impl, shape);
        return actor;
    }

    const NxBodyDesc& b = *desc.body;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr, btVector3(0, 0, 0));
    void* room = m_Impl->bodyBlocks.Take();
    if (room == nullptr)
    {
        // Undoes the registration above: the actor was the last one pushed, so pop_back removes
        // exactly it. Its serial stays used up.
        m_Impl->actors.pop_back();
        m_Impl->CountActor(desc.group, -1);
        Delete(actor);
        return nullptr;
    }
    // Constructed in a block from the scene's pool with zero mass; the descriptor's mass is only
    // stored here, and ApplyMass is called once the shapes are in place.
    NxBodyImpl* body = new (room) NxBodyImpl(info);
    body->actor = actor;
    body->scene = m_Impl;
    body->flags = b.flags;
    body->mass = b.mass;
    body->inertia = b.massSpaceInertia;
    body->massLocalPose = b.massLocalPose;
    body->rigid.setUserPointer(body);
    body->rigid.setUserIndex(kBodyObject);
    body->rigid.setCollisionShape(&body->empty);
    body->rigid.setDamping(b.linearDamping, b.angularDamping);
    body->rigid.setLinearVelocity(ToBt(b.linearVelocity));
    body->rigid.setAngularVelocity(ToBt(b.angularVelocity));
    body->rigid.setRestitution(0);
    body->rigid.setFriction(0.6f);
    // Clamped to 1 to 255: a request of 0 becomes 1 and one of 300 becomes 255.
    body->solverIterations = b.solverIterationCount < 1 ? 1 : b.solverIterationCount > 255 ? 255 : b.solverIterationCount;
    // Negative sleep velocities take the SDK's defaults (held squared).
    const NxReal linearSleep = b.sleepLinearVelocity >= 0 ? b.sleepLinearVelocity
                                                          : std::sqrt(g_SDK != nullptr ? g_SDK->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED) : 0.0225f);
    // The defaults are squares, so the root is taken: 0.0225 gives 0.15 for the linear speed above
    // and 0.0196 gives 0.14 here.
    const NxReal angularSleep = b.sleepAngularVelocity >= 0 ? b.sleepAngularVelocity
                                                            : std::sqrt(g_SDK != nullptr ? g_SDK->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED) : 0.0196f);
    body->rigid.setSleepingThresholds(linearSleep, angularSleep);
    actor->m_Body = body;
    m_Impl->bodies.push_back(body);
    // The body is linked and posed before createShape, which refuses an actor without a body and
    // places the new shape by the body's pose.
    body->SetActorPose(desc.globalPose, true);
    if (desc.shape != nullptr)
        actor->createShape(*desc.shape);
    // Also needed for an actor without a shape, for which createShape never ran. The compound and
    // mass are settled before the body enters the world.
    body->Rebuild();
    body->ApplyMass();
    body->AddToWorld();
    if (b.wakeUpCounter <= 0)
        actor->putToSleep();
    return actor;
}

bool NxBodyDesc::isValid() const
{
    // A NaN damping is refused as well, because comparing NaN with 0 is false. A mass of 0 is
    // allowed.
    return massLocalPose.IsFinite() && IsFinite(massSpaceInertia) && std::isfinite(mass) && mass >= 0 &&
           IsFinite(linearVelocity) && IsFinite(angularVelocity) && linearDamping >= 0 && angularDamping >= 0;
}

// Only dynamic actors gain shapes this way; a static one keeps the single shape it was created
// with.
NxShape* NxActor::createShape(const NxShapeDesc& desc)
{
    if (m_Body == nullptr || !desc.isValid() || desc.type == NX_SHAPE_HEIGHTFIELD)
        return nullptr;
    NxShapeImpl* shape = MakeShape(m_Scene, desc, m_Body->ActorPose());
    // The body is set before the object is added, since ApplyObjectFlags uses it to choose
    // kinematic or static.
    shape->body = m_Body;
    Attach(&shape->shape);
    AddShapeObject(m_Scene->impl(), shape);
    m_Body->Rebuild();
    return &shape->shape;
}

// A static actor's shape and a shape of another actor are left alone. For the rest, the scene's
// references and the world's object go before the memory does.
void NxActor::releaseShape(NxShape& shape)
{
    auto end = m_Shapes + m_NbShapes;
    auto at = std::find(m_Shapes, end, &shape);
    if (m_Body == nullptr || at == end)
        return;
    // Closes the gap and keeps the order: releasing B from A, B, C leaves A, C.
    std::move(at + 1, end, at);
    --m_NbShapes;
    NxShapeImpl* impl = shape.impl();
    m_Scene->impl()->ForgetShape(impl);
    m_Scene->impl()->world.removeCollisionObject(&impl->object);
    m_Scene->impl()->CountTrigger(impl, -1);
    impl->body = nullptr;
    Delete(impl);
    m_Body->Rebuild();
}

// An actor that is not in this scene's list is ignored, so nothing is deleted for it.
void NxScene::releaseActor(NxActor& actor)
{
    auto& actors = m_Impl->actors;
    auto at = std::find(actors.begin(), actors.end(), &actor);
    if (at == actors.end())
        return;
    actors.erase(at);
    m_Impl->ReleaseActor(&actor);
}

NxU32 NxScene::getNbJoints() const
{
    return (NxU32)m_Impl->joints.size();
}

namespace
{
// Closest-hit capsule sweep over the scene's colliding objects, filtered as SweepCapsule says.
struct CapsuleSweep : btCollisionWorld::ClosestConvexResultCallback
{
    // May be null, in which case no actor is left out.
    const NxActor* ignore;
    // One bit per group: the value 5 accepts groups 0 and 2.
    NxU32 groups;
    int childIndex = 0;

    CapsuleSweep(const btVector3& from, const btVector3& to, const NxActor* ignored, NxU32 groupBits)
        : ClosestConvexResultCallback(from, to), ignore(ignored), groups(groupBits)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        NxCollisionGroup group;
        const NxActor* actor;
        bool trigger;
        if (!GroupFilter::Describe(static_cast<btCollisionObject*>(proxy->m_clientObject), group, actor, trigger))
            return false;
        return actor != nullptr && actor != ignore && !trigger && ((groups >> group) & 1) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // Remembers which child of a compound gave the closest hit, which the base class does not
        // keep. The comparison must precede the base call, as that overwrites the closest
        // fraction. A hit without shape info counts as child 0.
        if (result.m_hitFraction <= m_closestHitFraction)
            childIndex = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};
}  // namespace

bool nxdetail::SweepCapsule(NxScene& scene, const NxActor* ignore, NxU32 groups, NxReal radius, NxReal height,
                            const NxVec3& from, const NxVec3& to, SweepHit& hit)
{
    // Bullet's capsule stands along Y and its height excludes the caps: radius 0.4 and height 1
    // stand 1.8 tall.
    btCapsuleShape capsule(radius, height);
    const btVector3 a = ToBt(from), b = ToBt(to);
    // A sweep shorter than about a millionth of a unit has no usable direction; it counts as no
    // hit and leaves the result untouched.
    if ((b - a).length2() < 1e-12f)
        return false;
    CapsuleSweep sweep(a, b, ignore, groups);
    scene.impl()->world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), a),
                                        btTransform(btQuaternion::getIdentity(), b), sweep, 0);
    if (!sweep.hasHit())
        return false;
    // The share of the way covered at contact: 0.25 on a sweep from x = 0 to x = 4 puts the
    // capsule's centre at x = 1.
    hit.fraction = sweep.m_closestHitFraction;
    hit.normal = FromBt(sweep.m_hitNormalWorld.normalized());
    hit.point = FromBt(sweep.m_hitPointWorld);
    // For a body the hit object is the compound, so the child index picks the shape. It may come
    // out null while the sweep still returns true, so callers must check it.
    NxShapeImpl* shape = NxSceneImpl::ShapeOf(sweep.m_hitCollisionObject, sweep.childIndex);
    hit.shape = shape != nullptr ? &shape->shape : nullptr;
    return true;
}

std::vector<nxdetail::NxWheelImpl*>& nxdetail::WheelsOf(NxScene& scene)
{
    return scene.impl()->wheels;
}

nxdetail::NxWheelImpl* nxdetail::WheelOf(const NxShape& shape)
{
    return shape.impl()->wheel;
}

// Finds the nearest solid shape, skipping triggers, wheels and the ignored actor. Each hit
// shortens the limit for the next candidates: after hits at 8 and then 5, a shape at 6 is out of
// reach. The visitor keeps returning true so that the search goes on, and hit is written only when
// something was found.
NxShape* nxdetail::RaycastSolid(NxScene& scene, const NxActor* ignore, NxU32 groups, const NxRay& ray, NxReal maxDist,
                                NxRaycastHit& hit)
{
    bool found = false;
    NxReal limit = maxDist;
    scene.impl()->VisitRayCandidates(ray, maxDist, NX_ALL_SHAPES, groups, [&](const NxShapeImpl& shape) {
        NxRaycastHit candidate;
        if (shape.actor != ignore && !shape.IsTrigger() && !shape.IsWheel() &&
            shape.shape.raycast(ray, limit, 0xFFFFFFFF, candidate, false) && (!found || candidate.distance < hit.distance))
        {
            hit = candidate;
            limit = candidate.distance;
            found = true;
        }
        return true;
    });
    return found ? hit.shape : nullptr;
}

// Null for a null or static actor, which has no Bullet body.
btRigidBody* nxdetail::RigidOf(NxActor* actor)
{
    return actor != nullptr && actor->body() != nullptr ? &actor->body()->rigid : nullptr;
}

// Falls back to identity under the same conditions as RigidOf, so the pose can be composed without
// a test.
NxMat34 nxdetail::MassPoseOf(NxActor* actor)
{
    return actor != nullptr && actor->body() != nullptr ? actor->body()->massLocalPose : NxMat34::Identity();
}

btDiscreteDynamicsWorld& nxdetail::WorldOf(NxScene& scene)
{
    return scene.impl()->world;
}

// Hands out the scene's live list, not a copy, so adding or erasing here changes what getNbJoints
// counts.
std::vector<NxJointImpl*>& nxdetail::JointsOf(NxScene& scene)
{
    return scene.impl()->joints;
}

std::vector<NxClothImpl*>& nxdetail::ClothsOf(NxScene& scene)
{
    return scene.impl()->cloths;
}

NxUserOutputStream* nxdetail::CookingOutput()
{
    return g_CookingOutput;
}

bool nxdetail::CookingReady()
{
    return g_CookingReady;
}

NxU32 NxScene::getNbActors() const
{
    return (NxU32)m_Impl->actors.size();
}
// Counted afresh on each call by walking the actors; the shapes of dynamic actors are left out.
NxU32 NxScene::getNbStaticShapes() const
{
    NxU32 count = 0;
    for (const NxActor* actor : m_Impl->actors)
        if (!actor->isDynamic())
            count += actor->getNbShapes();
    return count;
}
