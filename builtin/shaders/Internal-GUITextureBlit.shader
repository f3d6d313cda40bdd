// Immediate-mode GUI pictures drawn opaque: the texture times the vertex colour, not blended; the
// clip texture's alpha still goes into the written alpha.
Shader "Hidden/Internal-GUITextureBlit" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Cull Off
            ZWrite Off
            ZTest Always
            Lighting Off
            Fog { Mode Off }
            BindChannels {
                Bind "Vertex", vertex
                Bind "TexCoord", texcoord0
                Bind "TexCoord1", texcoord1
                Bind "Color", color
            }
            SetTexture [_MainTex] { combine texture * primary }
            SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
        }
    }
}
