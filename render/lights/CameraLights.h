#pragma once

// The lights' part of a camera's cull, joined through the cull's light hooks (CullResults.h): the
// shadow cull data, the culled light list, each visible renderer's light indices and the
// shadow-casting lights. RenderSettings' class initialisation installs the hooks and its clean-up
// removes them; without them a cull culls no lights.
void InstallCameraLightHooks();
void RemoveCameraLightHooks();
