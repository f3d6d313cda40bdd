// The clipping variant of "Quarn/UI": the texture times the vertex colour, alpha-blended, cut off outside the clip area.
// The batch maps the clip area onto -1..1 through the main texture's offset and scale
// (_MainTex_ST), applied to the panel-space vertex position; texture coordinates pass through.
Shader "Quarn/UI (Mask)" {
    Properties {
        _MainTex ("Atlas", 2D) = "white" {}
        _ClipSharpness ("Clip sharpness", Color) = (1000, 1000, 0, 0)
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Cull Off
            ZWrite Off
            ZTest Always
            Blend SrcAlpha OneMinusSrcAlpha
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord
                    Bind "color" Color
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
varying mediump vec2 v_uv;
varying mediump vec2 v_clip;
varying lowp vec4 v_color;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  v_uv = _glesMultiTexCoord0.xy;
  v_clip = _glesVertex.xy * _MainTex_ST.xy + _MainTex_ST.zw;
  v_color = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform mediump vec4 _ClipSharpness;
varying mediump vec2 v_uv;
varying mediump vec2 v_clip;
varying lowp vec4 v_color;
void main() {
  lowp vec4 c = texture2D(_MainTex, v_uv) * v_color;
  lowp vec2 outside = step(vec2(1.0), abs(v_clip));
  if (outside.x + outside.y > 0.0) discard;
  gl_FragColor = c;
}
#endif
"
                }
            }
        }
    }
}
