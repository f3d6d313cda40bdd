// Particles: the texture times the particle's colour, alpha-blended, both faces, no depth write.
// The particle system hands its colours in the vertex colour, which the pass takes only because
// BindChannels binds "Color".
Shader "Quarn/Particle" {
    Properties {
        _MainTex ("Particle Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Cull Off
            ZWrite Off
            Lighting Off
            Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels {
                Bind "Vertex", vertex
                Bind "TexCoord", texcoord
                Bind "Color", color
            }
            SetTexture [_MainTex] { combine texture * primary }
        }
    }
}
