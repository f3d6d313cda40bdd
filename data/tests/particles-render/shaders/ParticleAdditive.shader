// Test shader: the texture times the vertex colour added to what is there, both faces, no depth
// write.
Shader "Tests/ParticleAdditive" {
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
