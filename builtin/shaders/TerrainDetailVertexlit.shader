// Terrain detail meshes: the texture times the vertex colour (the prototype's colours tinted by
// the healthy/dry noise), lit by the ambient light and the first light. Alpha-tested by _Cutoff.
Shader "Hidden/TerrainEngine/Details/Vertexlit" {
    Properties {
        _MainTex ("Main Texture", 2D) = "white" {}
        _Cutoff ("Cutoff", float) = 0.5
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "color" Color
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute lowp vec4 _glesColor;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform mediump vec4 glstate_lightmodel_ambient;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
varying lowp vec4 v_color;
varying highp vec2 v_uv;
void main() {
    mediump vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    mediump vec3 light = glstate_lightmodel_ambient.rgb * 2.0 +
                         max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz + vec3(0.0, 1e-6, 0.0)))) * _LightColor0.rgb;
    v_color = vec4(_glesColor.rgb * light, _glesColor.a);
    v_uv = _glesMultiTexCoord0.xy;
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp float _Cutoff;
varying lowp vec4 v_color;
varying highp vec2 v_uv;
void main() {
    lowp vec4 c = texture2D(_MainTex, v_uv) * v_color;
    if (c.a < _Cutoff)
        discard;
    gl_FragColor = vec4(c.rgb, 1.0);
}
#endif
"
                }
            }
        }
    }
}
