// Blurs a screen-space shadow texture: the mean of the centre and the eight _BlurOffsets around it.
Shader "Hidden/Shadow-ScreenBlur" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Pass {
            ZTest Always
            Cull Off
            ZWrite Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform highp vec4 _BlurOffsets0;
uniform highp vec4 _BlurOffsets1;
uniform highp vec4 _BlurOffsets2;
uniform highp vec4 _BlurOffsets3;
uniform highp vec4 _BlurOffsets4;
uniform highp vec4 _BlurOffsets5;
uniform highp vec4 _BlurOffsets6;
uniform highp vec4 _BlurOffsets7;
varying highp vec2 uv;
void main() {
    lowp vec4 sum = texture2D(_MainTex, uv);
    sum += texture2D(_MainTex, uv + _BlurOffsets0.xy);
    sum += texture2D(_MainTex, uv + _BlurOffsets1.xy);
    sum += texture2D(_MainTex, uv + _BlurOffsets2.xy);
    sum += texture2D(_MainTex, uv + _BlurOffsets3.xy);
    sum += texture2D(_MainTex, uv + _BlurOffsets4.xy);
    sum += texture2D(_MainTex, uv + _BlurOffsets5.xy);
    sum += texture2D(_MainTex, uv + _BlurOffsets6.xy);
    sum += texture2D(_MainTex, uv + _BlurOffsets7.xy);
    gl_FragColor = sum / 9.0;
}
#endif
"
                }
            }
        }
    }
}
