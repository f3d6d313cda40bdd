// UI widgets whose vertex colours come premultiplied by alpha: the texture times the colour,
// blended as premultiplied, both faces, no depth test or write.
Shader "Quarn/UI Premultiplied" {
    Properties {
        _MainTex ("Atlas", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Cull Off
            ZWrite Off
            ZTest Always
            Lighting Off
            Fog { Mode Off }
            Blend One OneMinusSrcAlpha
            BindChannels {
                Bind "Vertex", vertex
                Bind "TexCoord", texcoord
                Bind "Color", color
            }
            SetTexture [_MainTex] { combine texture * primary }
        }
    }
}
