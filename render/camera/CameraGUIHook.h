#pragma once

class Camera;

// The GUI layer's drawing at the end of a camera's render (after the scene and the final image
// filters, unless the render leaves GUI layers out). The layer above (gui/) installs it at start:
// it draws when the camera's game object carries an enabled GUILayer. Null: no GUI is drawn.
extern void (*g_CameraGUILayerHook)(Camera& camera);
