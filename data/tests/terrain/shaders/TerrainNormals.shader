// Test terrain template: the vertex normal as colour (n × 0.5 + 0.5), one pass (no "SplatCount").
Shader "Tests/TerrainNormals" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
varying mediump vec3 v_normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_normal = _glesNormal;
}
#endif
#ifdef FRAGMENT
varying mediump vec3 v_normal;
void main() { gl_FragColor = vec4(normalize(v_normal) * 0.5 + 0.5, 1.0); }
#endif
"
                }
            }
        }
    }
}
