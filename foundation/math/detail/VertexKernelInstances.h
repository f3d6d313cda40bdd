// The explicit instances of the skinning and transform kernels and the transform kernel table,
// shared by the vector and the scalar forms: each form's source includes this file once, inside
// its own namespace, after defining the templates. No include guard on purpose.

#define QUARN_SKIN_KERNELS(B)                                                                                  \
    template void SkinKernel<B, kKernelPosition>(const Matrix4x4f*, const void*, const void*, const void*, void*); \
    template void SkinKernel<B, kKernelPositionNormal>(const Matrix4x4f*, const void*, const void*, const void*, \
                                                       void*);                                                 \
    template void SkinKernel<B, kKernelPositionNormalTangent>(const Matrix4x4f*, const void*, const void*,      \
                                                              const void*, void*);
// The template bodies live in the including source, so other sources can link only to the
// combinations instantiated here. The bone counts are the three that BlendBones accepts; with
// three channel sets each, that makes nine skinning kernels. The transform kernels cover channel
// sets 0 to 2 with 0 to 20 copied bytes in steps of 4. TransformVertexKernelTable keeps that
// order, six entries per channel set, so a kernel sits at Channels * 6 + CopyBytes / 4: channels 1
// with 8 bytes is entry 6 + 2 = 8. A new copy size must be added to the instances and to every
// row, and it changes the factor 6.
QUARN_SKIN_KERNELS(1)
QUARN_SKIN_KERNELS(2)
QUARN_SKIN_KERNELS(4)
#undef QUARN_SKIN_KERNELS

#define QUARN_TRANSFORM_KERNELS(C)                                                                             \
    template void TransformVertexKernel<C, 0>(const void*, const void*, const void*, const Matrix4x4f&, void*, int, \
                                              const void*);                                                    \
    template void TransformVertexKernel<C, 4>(const void*, const void*, const void*, const Matrix4x4f&, void*, int, \
                                              const void*);                                                    \
    template void TransformVertexKernel<C, 8>(const void*, const void*, const void*, const Matrix4x4f&, void*, int, \
                                              const void*);                                                    \
    template void TransformVertexKernel<C, 12>(const void*, const void*, const void*, const Matrix4x4f&, void*,   \
                                               int, const void*);                                              \
    template void TransformVertexKernel<C, 16>(const void*, const void*, const void*, const Matrix4x4f&, void*,   \
                                               int, const void*);                                              \
    template void TransformVertexKernel<C, 20>(const void*, const void*, const void*, const Matrix4x4f&, void*,   \
                                               int, const void*);
QUARN_TRANSFORM_KERNELS(0)
QUARN_TRANSFORM_KERNELS(1)
QUARN_TRANSFORM_KERNELS(2)
#undef QUARN_TRANSFORM_KERNELS

const TransformVertexKernelFunc TransformVertexKernelTable[18] = {
    TransformVertexKernel<0, 0>, TransformVertexKernel<0, 4>,  TransformVertexKernel<0, 8>,
    TransformVertexKernel<0, 12>, TransformVertexKernel<0, 16>, TransformVertexKernel<0, 20>,
    TransformVertexKernel<1, 0>, TransformVertexKernel<1, 4>,  TransformVertexKernel<1, 8>,
    TransformVertexKernel<1, 12>, TransformVertexKernel<1, 16>, TransformVertexKernel<1, 20>,
    TransformVertexKernel<2, 0>, TransformVertexKernel<2, 4>,  TransformVertexKernel<2, 8>,
    TransformVertexKernel<2, 12>, TransformVertexKernel<2, 16>, TransformVertexKernel<2, 20>,
};
