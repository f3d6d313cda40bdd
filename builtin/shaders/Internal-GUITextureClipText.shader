// Immediate-mode GUI text: the vertex colour, its alpha times the glyph texture's alpha and the
// clip texture's (second texture coordinate), blended.
Shader "Hidden/Internal-GUITextureClipText" {
    Properties {
        _MainTex ("Font Texture", 2D) = "white" {}
        _Color ("Text Color", Color) = (1,1,1,1)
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
                Bind "TexCoord", texcoord0
                Bind "TexCoord1", texcoord1
                Bind "Color", color
            }
            SetTexture [_MainTex] { combine primary, texture alpha * primary }
            SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
        }
    }
}
