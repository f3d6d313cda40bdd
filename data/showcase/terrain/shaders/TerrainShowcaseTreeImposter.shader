// The trees' imposter pass: the tree as the mesh pass lights it, unscaled (the billboard carries the
// tree's size) and opaque, so the billboard's alpha test keeps every covered texel.
Shader "Showcase/TerrainTreeImposter" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
    }
    SubShader {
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
uniform highp vec4 _TerrainTreeLightDirections0;
uniform mediump vec4 _TerrainTreeLightColors0;
uniform lowp vec4 _Color;
varying lowp vec4 colour;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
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
}
