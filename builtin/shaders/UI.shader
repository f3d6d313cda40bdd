// UI widgets: the texture times the vertex colour, alpha-blended, both faces, no depth test or
// write (the panel's batches keep their own depth order).
Shader "Quarn/UI" {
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
