#pragma once

// The engine's class list: every class this player registers, with its persistent class ID (fixed:
// serialized files store it), its base, its abstract flag and whether it has a registration
// wrapper (false for the classes only ever registered as a base of another). One row per class,
// ascending by ID:
//   X(Name, classID, BaseName, isAbstract, hasWrapper)
// core/ClassIDs.h makes k<Name>ClassID of every row, and core/EngineClasses.cpp the registry's
// table, so the IDs and the table cannot drift apart.
#define QUARN_ENGINE_CLASS_LIST(X) \
    X(Object, 0, NoBase, true, false) \
    X(GameObject, 1, EditorExtension, false, true) \
    X(Component, 2, EditorExtension, false, true) \
    X(LevelGameManager, 3, GameManager, true, true) \
    X(Transform, 4, Component, false, true) \
    X(TimeManager, 5, GlobalGameManager, false, true) \
    X(GlobalGameManager, 6, GameManager, true, false) \
    X(Behaviour, 8, Component, true, true) \
    X(GameManager, 9, Object, true, true) \
    X(AudioManager, 11, GlobalGameManager, false, true) \
    X(InputManager, 13, GlobalGameManager, false, true) \
    X(EditorExtension, 18, Object, false, true) \
    X(Physics2DSettings, 19, GlobalGameManager, false, true) \
    X(Camera, 20, Behaviour, false, true) \
    X(Material, 21, NamedObject, false, true) \
    X(MeshRenderer, 23, Renderer, false, true) \
    X(Renderer, 25, Component, true, true) \
    X(Texture, 27, NamedObject, true, true) \
    X(Texture2D, 28, Texture, false, true) \
    X(SceneSettings, 29, LevelGameManager, false, true) \
    X(GraphicsSettings, 30, GlobalGameManager, false, true) \
    X(MeshFilter, 33, Component, false, true) \
    X(Mesh, 43, NamedObject, false, true) \
    X(QualitySettings, 47, GlobalGameManager, false, true) \
    X(Shader, 48, TextAsset, false, true) \
    X(TextAsset, 49, NamedObject, false, true) \
    X(Rigidbody2D, 50, Component, false, true) \
    X(Collider2D, 53, Behaviour, true, true) \
    X(Rigidbody, 54, Component, false, true) \
    X(PhysicsManager, 55, GlobalGameManager, false, true) \
    X(Collider, 56, Component, true, true) \
    X(PolygonCollider2D, 60, PolygonColliderBase2D, false, true) \
    X(BoxCollider2D, 61, Collider2D, false, true) \
    X(PhysicsMaterial2D, 62, NamedObject, false, true) \
    X(MeshCollider, 64, Collider, false, true) \
    X(BoxCollider, 65, Collider, false, true) \
    X(EdgeCollider2D, 68, Collider2D, false, true) \
    X(PolygonColliderBase2D, 69, Collider2D, true, false) \
    X(AnimationClip, 74, Motion, false, true) \
    X(TagManager, 78, GlobalGameManager, false, true) \
    X(AudioListener, 81, AudioBehaviour, false, true) \
    X(AudioSource, 82, AudioBehaviour, false, true) \
    X(AudioClip, 83, NamedObject, false, true) \
    X(RenderTexture, 84, Texture, false, true) \
    X(Cubemap, 89, Texture2D, false, true) \
    X(GUILayer, 92, Behaviour, false, true) \
    X(ScriptMapper, 94, GlobalGameManager, false, true) \
    X(Animator, 95, Behaviour, false, true) \
    X(DelayedCallManager, 98, GlobalGameManager, false, true) \
    X(RenderSettings, 104, LevelGameManager, false, true) \
    X(Light, 108, Behaviour, false, true) \
    X(Animation, 111, Behaviour, false, true) \
    X(MonoBehaviour, 114, Behaviour, false, true) \
    X(MonoScript, 115, TextAsset, false, true) \
    X(MonoManager, 116, GlobalGameManager, false, true) \
    X(NavMeshLayers, 126, GlobalGameManager, false, true) \
    X(HaloManager, 127, LevelGameManager, false, true) \
    X(Font, 128, NamedObject, false, true) \
    X(PlayerSettings, 129, GlobalGameManager, false, true) \
    X(NamedObject, 130, EditorExtension, true, true) \
    X(GUITexture, 131, GUIElement, false, true) \
    X(GUIText, 132, GUIElement, false, true) \
    X(GUIElement, 133, Behaviour, true, false) \
    X(PhysicMaterial, 134, NamedObject, false, true) \
    X(SphereCollider, 135, Collider, false, true) \
    X(CapsuleCollider, 136, Collider, false, true) \
    X(SkinnedMeshRenderer, 137, Renderer, false, true) \
    X(BuildSettings, 141, GlobalGameManager, false, true) \
    X(ResourceManager, 147, GlobalGameManager, false, true) \
    X(PreloadData, 150, NamedObject, false, true) \
    X(MasterServerInterface, 155, GlobalGameManager, false, true) \
    X(LightmapSettings, 157, LevelGameManager, false, true) \
    X(AudioBehaviour, 180, Behaviour, true, true) \
    X(NavMeshSettings, 196, LevelGameManager, false, true) \
    X(ParticleSystem, 198, Component, false, true) \
    X(ParticleSystemRenderer, 199, Renderer, false, true) \
    X(LODGroup, 205, Component, false, true) \
    X(Motion, 207, NamedObject, true, true) \
    X(Joint2D, 230, Behaviour, true, true)

// Classes the engine names by ID (components a script can ask a game object for, objects other
// files may hold) that the fixed table above does not register. Those a module adds
// (InstallModuleEngineClass) are registered when that module's code is linked in; for the others
// CreateObjectOfClass makes nothing and no live object has their IDs, so a lookup by one of them
// finds nothing.
//   X(Name, classID)
//
// Texture3D (117) is code only: the built-in textures make volume textures on devices that have
// them, and neither files nor scripts may name the class, so the registry does not know it.
#define QUARN_UNREGISTERED_CLASS_LIST(X) \
    X(Joint, 57) \
    X(HingeJoint, 59) \
    X(ConstantForce, 75) \
    X(ParticleEmitter, 88) \
    X(Avatar, 90) \
    X(AnimatorController, 91) \
    X(RuntimeAnimatorController, 93) \
    X(FixedJoint, 138) \
    X(RaycastCollider, 140) \
    X(AssetBundle, 142) \
    X(CharacterController, 143) \
    X(CharacterJoint, 144) \
    X(SpringJoint, 145) \
    X(WheelCollider, 146) \
    X(NetworkView, 148) \
    X(ConfigurableJoint, 153) \
    X(Texture3D, 117) \
    X(TerrainData, 156) \
    X(WebCamTexture, 158)
