#pragma once

// The field walks of AnimationCurve and Gradient ("GradientNEW") for native components that store
// them as their own fields (the particle system's curves and gradients): the same walks script
// fields use (managed_transfer::TransferAnimationCurve, managed_transfer::TransferGradient).
#include "scripting/detail/CurveGradientTransfer.h"
