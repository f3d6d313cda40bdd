// The sparks: the texture times the particle colour added to what is there, both faces, depth
// tested but not written, so the sparks glow over the scene and hide behind solid things.
Shader "Showcase/ParticlesAdditive" {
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
            Blend SrcAlpha One
            BindChannels {
                Bind "Vertex", vertex
                Bind "TexCoord", texcoord
                Bind "Color", color
            }
            SetTexture [_MainTex] { combine texture * primary }
        }
    }
}
