// The showcase's trees: the mesh's vertex colours times the tree's _Color, scaled by the tree's
// _Scale, squashed towards the camera plane while a tree fades into its billboard, lit by the
// first terrain tree light (_TerrainTreeLightDirections0, towards the light) over a sky ambient.
// Its billboard copy draws the imposter cells.
Shader "Showcase/TerrainTree" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
        _Cutoff ("Alpha cutoff", Float) = 0.5
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "color" Color
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _Scale;
uniform highp vec4 _SquashPlaneNormal;
uniform highp float _SquashAmount;
uniform highp vec4 _TerrainTreeLightDirections0;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform lowp vec4 _Color;
varying lowp vec4 colour;
void main() {
    highp vec3 pos = _glesVertex.xyz * _Scale.xyz;
    highp vec3 squashed = pos - (dot(_SquashPlaneNormal.xyz, pos) + _SquashPlaneNormal.w) * _SquashPlaneNormal.xyz;
    pos = mix(squashed, pos, _SquashAmount);
    gl_Position = glstate_matrix_mvp * vec4(pos, 1.0);
    mediump vec3 n = normalize(_glesNormal);
    mediump float diffuse = max(0.0, dot(n, normalize(_TerrainTreeLightDirections0.xyz)));
    mediump vec3 sky = vec3(0.36, 0.40, 0.46) + 0.12 * n.y;
    colour = vec4(_glesColor.rgb * _Color.rgb * (sky + diffuse * _TerrainTreeLightColors0.rgb), 1.0);
}
#endif
#ifdef FRAGMENT
varying lowp vec4 colour;
void main() { gl_FragColor = colour; }
#endif
"
                }
            }
        }
    }
    Dependency "BillboardShader" = "Showcase/TerrainTreeImposter"
}
