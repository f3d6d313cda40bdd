/*
 * Keeps one function-local record, constructed on the first call and returned by reference from
 * then on.
 */
#include "imgui/GUIContent.h"

GUIContent& GetScratchGUIContent()
{
    static GUIContent content;
    return content;
}
