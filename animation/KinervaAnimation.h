#pragma once

#include "player/IAnimation.h"

// The animation module object: IAnimation over the Animator's avatar skeleton and poses. The
// Animator's class initialisation installs one (InstallKinervaAnimation) and its clean-up removes
// and deletes it.
class KinervaAnimation : public IAnimation
{
public:
    const kinerva::SkeletonPose* GetGlobalSpaceSkeletonPose(Animator& animator) override;
    bool CalculateSkinMatrices(Animator& animator, const uint16_t* indices, Matrix4x4f* output, int count) override;
    SkinMatricesJobFunction GetCalculateSkinMatricesTask() override { return &CalculateSkinMatricesJob; }
    bool PathHashesToIndices(Animator& animator, const uint32_t* hashes, int count, uint16_t* out) override;

    // output[i] = base × TRS(pose node indices[i]) × bind pose[i] for every bone of the job.
    static int CalculateSkinMatricesJob(void* job);
};

void InstallKinervaAnimation();
void UninstallKinervaAnimation();
