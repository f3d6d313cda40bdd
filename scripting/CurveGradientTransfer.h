#pragma once

// The field walk of Gradient ("GradientNEW") for native components that store one as their own
// field (the particle system's gradients): the same walk script fields use
// (managed_transfer::TransferGradient). The curves' walk is core/serialize/CurveTransfer.h's.
#include "scripting/detail/CurveGradientTransfer.h"
