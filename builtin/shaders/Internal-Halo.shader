// Light halos: camera-space glow squares drawn additively, the "_HaloFalloff" texture's alpha
// times the vertex colour, without depth writes.
Shader "Hidden/Internal-Halo" {
    SubShader {
        Tags { "Queue" = "Transparent" }
        Pass {
            ZWrite Off
            Cull Off
            Blend One One
            Fog { Mode Off }
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 colour;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    colour = _glesColor;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _HaloFalloff;
varying lowp vec4 colour;
varying highp vec2 uv;
void main() {
    gl_FragColor = colour * texture2D(_HaloFalloff, uv).a;
}
#endif
"
                }
            }
        }
    }
}
