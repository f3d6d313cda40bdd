// The depth-only pass a UI batch may draw first: writes depth where the texture is not fully
// transparent, no colour.
Shader "Quarn/UI Depth" {
    Properties {
        _MainTex ("Atlas", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
        Pass {
            Cull Off
            ZWrite On
            ColorMask 0
            Lighting Off
            Fog { Mode Off }
            AlphaTest Greater 0
            BindChannels {
                Bind "Vertex", vertex
                Bind "TexCoord", texcoord
            }
            SetTexture [_MainTex] { combine texture }
        }
    }
}
