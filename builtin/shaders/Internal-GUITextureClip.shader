// Immediate-mode GUI pictures: the texture times the vertex colour, its alpha times the clip
// texture's (read through the second texture coordinate, which maps the current clip rectangle
// onto the clip texture's opaque inner texels), blended.
Shader "Hidden/Internal-GUITextureClip" {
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
            Blend SrcAlpha OneMinusSrcAlpha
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
