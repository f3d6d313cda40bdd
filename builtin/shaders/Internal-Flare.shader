// Lens flares: camera-space element quads drawn additively, the "_FlareTexture" texture times the
// vertex colour, without depth writes or depth test.
Shader "Hidden/Internal-Flare" {
    SubShader {
        Tags { "Queue" = "Transparent" }
        Pass {
            ZWrite Off
            ZTest Always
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
uniform sampler2D _FlareTexture;
varying lowp vec4 colour;
varying highp vec2 uv;
void main() {
    gl_FragColor = colour * texture2D(_FlareTexture, uv);
}
#endif
"
                }
            }
        }
    }
}
