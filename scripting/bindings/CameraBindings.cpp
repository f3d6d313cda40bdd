// Natives of QuarnEngine.Camera: projection settings, viewport rectangles, the projection matrix,
// point conversions, the main camera and the list of cameras.
#include "core/GameObject.h"
#include "render/camera/Camera.h"
#include "textures/RenderTexture.h"
#include "render/camera/CameraManager.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingWrapper.h"

namespace
{
// Tag of the main camera's game object.
const int kMainCameraTag = 5;

// The natives that take a camera handle start here and test the result for null; without a camera
// they answer a neutral value or do nothing.
Camera* SelfCamera(ScriptingObjectPtr self)
{
    return ScriptingObjectToObject<Camera>(self);
}

// Expands to a getter whose expression refers to the macro's own local named camera, so that name
// must stay as it is. The expression is evaluated only for a non-null camera; otherwise the answer
// is zero in the result type: 0 for numbers, false for bool.
#define CAMERA_GETTER(name, type, expression)         \
    type Camera_get_##name(ScriptingObjectPtr self)   \
    {                                                 \
        Camera* camera = SelfCamera(self);                  \
        return camera ? (type)(expression) : (type)0; \
    }

// pixelWidth and pixelHeight read the same rectangle, asked with the same argument, as
// INTERNAL_get_pixelRect, so the three agree.
CAMERA_GETTER(fieldOfView, float, camera->GetFieldOfView())
CAMERA_GETTER(nearClipPlane, float, camera->GetNear())
CAMERA_GETTER(farClipPlane, float, camera->GetFar())
CAMERA_GETTER(orthographicSize, float, camera->GetOrthographicSize())
CAMERA_GETTER(orthographic, bool, camera->GetOrthographic())
CAMERA_GETTER(depth, float, camera->GetDepth())
CAMERA_GETTER(aspect, float, camera->GetAspect())
CAMERA_GETTER(cullingMask, int, camera->GetCullingMask())
CAMERA_GETTER(eventMask, int, camera->GetEventMask())
CAMERA_GETTER(clearFlags, int, camera->GetClearFlags())
CAMERA_GETTER(pixelWidth, float, camera->GetScreenViewportRect(true).width)
CAMERA_GETTER(pixelHeight, float, camera->GetScreenViewportRect(true).height)

void Camera_set_fieldOfView(ScriptingObjectPtr self, float value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetFieldOfView(value);
}

void Camera_set_orthographicSize(ScriptingObjectPtr self, float value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetOrthographicSize(value);
}

void Camera_set_orthographic(ScriptingObjectPtr self, bool value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetOrthographic(value);
}

void Camera_set_transparencySortMode(ScriptingObjectPtr self, int value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetTransparencySortMode(value);
}

void Camera_set_depth(ScriptingObjectPtr self, float value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetDepth(value);
}

// The mask is a bit pattern, not a quantity: a script value of -1 is cast to 0xFFFFFFFF, with all
// 32 bits set.
void Camera_set_cullingMask(ScriptingObjectPtr self, int value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetCullingMask((uint32_t)value);
}

void Camera_set_eventMask(ScriptingObjectPtr self, int value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetEventMask((uint32_t)value);
}

// The rectangle comes back through the caller's storage, which is left as it was when there is no
// camera.
void Camera_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* out)
{
    if (Camera* camera = SelfCamera(self))
        *out = camera->GetNormalizedViewportRect();
}

void Camera_INTERNAL_set_rect(ScriptingObjectPtr self, const Rectf* value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetNormalizedViewportRect(*value);
}

void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* out)
{
    if (Camera* camera = SelfCamera(self))
        *out = camera->GetScreenViewportRect(true);
}

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    Camera* camera = SelfCamera(self);
    return camera ? GetOrCreateScriptingWrapper(camera->GetTargetTexture()) : nullptr;
}

void Camera_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* out)
{
    if (Camera* camera = SelfCamera(self))
        *out = camera->GetProjectionMatrix();
}

void Camera_INTERNAL_set_projectionMatrix(ScriptingObjectPtr self, const Matrix4x4f* value)
{
    if (Camera* camera = SelfCamera(self))
        camera->SetProjectionMatrix(*value);
}

void Camera_INTERNAL_CALL_ResetProjectionMatrix(ScriptingObjectPtr self)
{
    if (Camera* camera = SelfCamera(self))
        camera->ResetProjectionMatrix();
}

// The second macro argument is pasted after camera->, so it must be a method call, and it names
// the point through the macro's parameter p. Without a camera the result is the zero vector, which
// a caller cannot tell from a real conversion to (0, 0, 0).
#define CAMERA_CONVERSION(name, call)                                                  \
    Vector3f Camera_INTERNAL_CALL_##name(ScriptingObjectPtr self, const Vector3f* p)  \
    {                                                                                  \
        Camera* camera = SelfCamera(self);                                                   \
        return camera ? camera->call : Vector3f(0, 0, 0);                              \
    }

CAMERA_CONVERSION(WorldToScreenPoint, WorldToScreenPoint(*p))
CAMERA_CONVERSION(WorldToViewportPoint, WorldToViewportPoint(*p))
CAMERA_CONVERSION(ViewportToWorldPoint, ViewportToWorldPoint(*p))
CAMERA_CONVERSION(ScreenToWorldPoint, ScreenToWorldPoint(*p))
CAMERA_CONVERSION(ScreenToViewportPoint, ScreenToViewportPoint(*p))
#undef CAMERA_GETTER
#undef CAMERA_CONVERSION

Ray Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* p)
{
    // Only x and y take part: a point (100, 50, 7) is asked as (100, 50). Without a camera a
    // default-constructed ray is returned.
    Camera* camera = SelfCamera(self);
    return camera ? camera->ScreenPointToRay(Vector2f(p->x, p->y)) : Ray();
}

// The first enabled camera, screen cameras before texture cameras, on an active game object
// tagged as the main camera.
ScriptingObjectPtr Camera_get_main()
{
    CameraManager* manager = GetCameraManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // The outer loop runs over pointers to the two lists, so neither is copied, and the screen
    // list is exhausted before the texture list is looked at.
    for (const CameraManager::CameraList* list : {&manager->GetScreenCameras(), &manager->GetTextureCameras()})
        for (const PPtr<Camera>& ref : *list)
        {
            Camera* camera = ref.Dereference();
            // The tests run left to right: null first, and the game object's tag is read only for
            // a camera that is enabled and active. A disabled screen camera with the tag is passed
            // over, and an enabled texture camera with it can then be the answer.
            if (camera != nullptr && camera->GetEnabled() && camera->IsActive() &&
                camera->GetGameObject().GetTag() == kMainCameraTag)
                return GetOrCreateScriptingWrapper(camera);
        }
    return nullptr;
}

// The screen cameras, then the cameras that render into textures, each list in its own order.
ScriptingArrayPtr Camera_get_allCameras()
{
    // Cameras are gathered first because the array is created with its final length. Unlike the
    // search for the main camera, this one does not test enabled, active or tag.
    std::vector<Camera*> cameras;
    if (CameraManager* manager = GetCameraManagerPtr())
        for (const CameraManager::CameraList* list : {&manager->GetScreenCameras(), &manager->GetTextureCameras()})
            for (const PPtr<Camera>& ref : *list)
                if (Camera* camera = ref.Dereference())
                    cameras.push_back(camera);
    // References that resolved to null were not gathered, so the array has no gap for them: three
    // references of which one is null give length 2. Without a camera manager the length is 0.
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().camera, cameras.size());
    for (size_t i = 0; i < cameras.size(); ++i)
        SetScriptingArrayElement(array, i, GetOrCreateScriptingWrapper(cameras[i]));
    return array;
}
}

void RegisterCameraBindings()
{
// Builds both names from one: REGISTER(get_depth) binds "QuarnEngine.Camera::get_depth" to
// Camera_get_depth. Renaming a function here therefore also changes the name the script side has
// to ask for. The functions made by the two macros above are registered the same way.
#define REGISTER(member) RegisterInternalCall("QuarnEngine.Camera::" #member, &Camera_##member)
    REGISTER(get_fieldOfView);
    REGISTER(set_fieldOfView);
    REGISTER(get_nearClipPlane);
    REGISTER(get_farClipPlane);
    REGISTER(get_orthographicSize);
    REGISTER(set_orthographicSize);
    REGISTER(get_orthographic);
    REGISTER(set_orthographic);
    REGISTER(set_transparencySortMode);
    REGISTER(get_depth);
    REGISTER(set_depth);
    REGISTER(get_aspect);
    REGISTER(get_cullingMask);
    REGISTER(set_cullingMask);
    REGISTER(get_eventMask);
    REGISTER(set_eventMask);
    REGISTER(INTERNAL_get_rect);
    REGISTER(INTERNAL_set_rect);
    REGISTER(INTERNAL_get_pixelRect);
    REGISTER(get_targetTexture);
    REGISTER(get_pixelWidth);
    REGISTER(get_pixelHeight);
    REGISTER(INTERNAL_get_projectionMatrix);
    REGISTER(INTERNAL_set_projectionMatrix);
    REGISTER(INTERNAL_CALL_ResetProjectionMatrix);
    REGISTER(get_clearFlags);
    REGISTER(INTERNAL_CALL_WorldToScreenPoint);
    REGISTER(INTERNAL_CALL_WorldToViewportPoint);
    REGISTER(INTERNAL_CALL_ViewportToWorldPoint);
    REGISTER(INTERNAL_CALL_ScreenToWorldPoint);
    REGISTER(INTERNAL_CALL_ScreenToViewportPoint);
    REGISTER(INTERNAL_CALL_ScreenPointToRay);
    REGISTER(get_main);
    REGISTER(get_allCameras);
#undef REGISTER
}
