#pragma once

// The style records and their serialized walks belong to the immediate-mode GUI.
#include "imgui/GUIStyle.h"
