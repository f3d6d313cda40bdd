// Far terrain trees: four vertices at a tree's base spread into a quad facing the imposter camera
// (corner offsets in the second texture coordinates, along the camera's right and up vectors),
// textured from the tree imposter's cell (first coordinate: atlas u, sign of the second: top or
// bottom), tinted by the tree's colour, alpha-tested against the imposter's clear alpha.
Shader "Hidden/TerrainEngine/BillboardTree" {
    Properties {
        _MainTex ("Imposter", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent-100" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "texcoord" TexCoord
                    Bind "texcoord1" TexCoord1
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute highp vec4 _glesMultiTexCoord0;
attribute highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
varying mediump vec2 v_uv;
varying lowp vec4 v_color;
void main() {
    highp vec4 position = _glesVertex;
    position.xyz += _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +
                    _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;
    gl_Position = glstate_matrix_mvp * position;
    v_uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    v_color = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 v_uv;
varying lowp vec4 v_color;
void main() {
    lowp vec4 texel = texture2D(_MainTex, v_uv);
    if (texel.a < 0.5) discard;
    gl_FragColor = vec4(texel.rgb * v_color.rgb, 1.0);
}
#endif
"
                }
            }
        }
    }
}
