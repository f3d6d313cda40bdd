// The particle scene's lit surfaces: the texture times _Color, lit per pixel by the ambient light
// and the main directional light (base pass) and by every further point light with its fall-off
// (additive pass), so the coloured lights round the fountain pool on the ground.
Shader "Showcase/ParticlesLit" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
        _MainTex ("Base (RGB)", 2D) = "white" {}
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform highp vec4 _MainTex_ST;
varying mediump vec3 normal;
varying mediump vec3 sh;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(normal, 1.0);
    sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
varying mediump vec3 normal;
varying mediump vec3 sh;
varying highp vec2 uv;
void main() {
    lowp vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(_WorldSpaceLightPos0.xyz)));
    gl_FragColor = vec4(albedo * (sh + diffuse * _LightColor0.rgb), 1.0);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "ForwardAdd" }
            Cull Off
            Blend One One
            ZWrite Off
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying highp vec3 world;
varying mediump vec3 normal;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _MainTex;
varying highp vec3 world;
varying mediump vec3 normal;
varying highp vec2 uv;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp vec3 lc = (_LightMatrix0 * vec4(world, 1.0)).xyz;
    highp float atten = texture2D(_LightTexture0, vec2(dot(lc, lc))).a;
    lowp vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    gl_FragColor = vec4(albedo * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
                    Bind "texcoord" TexCoord
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
varying mediump vec3 normal;
varying highp vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
varying mediump vec3 normal;
varying highp vec2 uv;
void main() {
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(_WorldSpaceLightPos0.xyz)));
    lowp vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    gl_FragColor = vec4(albedo * _LightColor0.rgb * diffuse, 0.0);
}
#endif
"
                }
            }
        }
    }
}
