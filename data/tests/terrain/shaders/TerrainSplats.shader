// Test terrain template: the first three layers blended by the alphamap _Control, unlit (the
// alpha channel's layer is not drawn), point-exact colours for read-backs.
Shader "Tests/TerrainSplats" {
    Properties {
        _Control ("Control", 2D) = "red" {}
        _Splat0 ("Layer 0", 2D) = "white" {}
        _Splat1 ("Layer 1", 2D) = "white" {}
        _Splat2 ("Layer 2", 2D) = "white" {}
        _Splat3 ("Layer 3", 2D) = "white" {}
    }
    SubShader {
        Tags { "SplatCount" = "4" "RenderType" = "Opaque" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
varying highp vec2 v_control;
varying highp vec2 v_uv0;
varying highp vec2 v_uv1;
varying highp vec2 v_uv2;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec2 uv = _glesMultiTexCoord0.xy;
    v_control = uv;
    v_uv0 = uv * _Splat0_ST.xy + _Splat0_ST.zw;
    v_uv1 = uv * _Splat1_ST.xy + _Splat1_ST.zw;
    v_uv2 = uv * _Splat2_ST.xy + _Splat2_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _Control;
uniform sampler2D _Splat0;
uniform sampler2D _Splat1;
uniform sampler2D _Splat2;
varying highp vec2 v_control;
varying highp vec2 v_uv0;
varying highp vec2 v_uv1;
varying highp vec2 v_uv2;
void main() {
    lowp vec4 w = texture2D(_Control, v_control);
    gl_FragColor = vec4(w.r * texture2D(_Splat0, v_uv0).rgb + w.g * texture2D(_Splat1, v_uv1).rgb +
                        w.b * texture2D(_Splat2, v_uv2).rgb, 1.0);
}
#endif
"
                }
            }
        }
    }
}
