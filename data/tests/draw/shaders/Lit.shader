// Test shader. The base pass is lit per vertex: the albedo times (ambient from the spherical
// harmonics + max(0, N.L) times the main light's colour); the additive pass adds, per pixel, the
// albedo times each further pixel light's colour, N.L and its attenuation through _LightMatrix0:
// a point light reads its fall-off from _LightTexture0 at the squared distance over the squared
// range (a point cookie: the cube map _LightTexture0 times the fall-off of _LightTextureB0), a
// spot light multiplies the cookie _LightTexture0 at xy / w + 0.5 in front of it by the
// _LightTextureB0 fall-off, a directional cookie is _LightTexture0 at xy; the fixed-function pass
// is the vertex-lit loop's. The deferred passes write the view-space normal and depth ("PrePassBase") and the
// albedo times (-log2 of the light buffer + ambient) ("PrePassFinal"). Both faces draw. Shadows: the caster pass writes depth pushed back by
// quarn_LightShadowBias (a point light's cube map gets the distance to the light times
// _LightPositionRange.w packed into RGBA); the receiver variants multiply the light of a shadowed
// pixel by _LightShadowData.x ("SHADOWS_SCREEN" and "SHADOWS_DEPTH": the depth map through
// _World2Shadow; "SHADOWS_CUBE": the packed distance towards the pixel).
Shader "Tests/Lit" {
    Properties {
        _Color ("Color", Color) = (1,1,1,1)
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
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
varying lowp vec4 colour;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    colour = vec4(_Color.rgb * (sh + diffuse * _LightColor0.rgb), _Color.a);
}
#endif
#ifdef FRAGMENT
varying lowp vec4 colour;
void main() { gl_FragColor = colour; }
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_SCREEN" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _World2Shadow;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
varying lowp vec4 ambient;
varying lowp vec4 lit;
varying highp vec4 shadowCoord;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    ambient = vec4(_Color.rgb * sh, _Color.a);
    lit = vec4(_Color.rgb * diffuse * _LightColor0.rgb, 0.0);
    shadowCoord = _World2Shadow * (_Object2World * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying lowp vec4 ambient;
varying lowp vec4 lit;
varying highp vec4 shadowCoord;
void main() {
    highp vec3 c = shadowCoord.xyz / shadowCoord.w;
    highp float stored = texture2D(_ShadowMapTexture, c.xy).r;
    lowp float shadow = stored < c.z ? _LightShadowData.x : 1.0;
    gl_FragColor = ambient + lit * shadow;
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 _World2Shadow;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
uniform lowp vec4 _Color;
varying lowp vec4 ambient;
varying lowp vec4 lit;
varying highp vec4 shadowCoord;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(_Object2World) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
    float diffuse = max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));
    ambient = vec4(_Color.rgb * sh, _Color.a);
    lit = vec4(_Color.rgb * diffuse * _LightColor0.rgb, 0.0);
    shadowCoord = _World2Shadow * (_Object2World * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying lowp vec4 ambient;
varying lowp vec4 lit;
varying highp vec4 shadowCoord;
void main() {
    highp vec3 c = shadowCoord.xyz / shadowCoord.w;
    highp float stored = texture2D(_ShadowMapTexture, c.xy).r;
    lowp float shadow = stored < c.z ? _LightShadowData.x : 1.0;
    gl_FragColor = ambient + lit * shadow;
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
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp float atten = 1.0;
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp float atten = texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).a;
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp vec3 lc = (_LightMatrix0 * vec4(world, 1.0)).xyz;
    highp float atten = texture2D(_LightTexture0, vec2(dot(lc, lc))).a;
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp vec3 lc = (_LightMatrix0 * vec4(world, 1.0)).xyz;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(lc, lc))).a * textureCube(_LightTexture0, lc).a;
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp vec4 lc = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = lc.z > 0.0 ? texture2D(_LightTexture0, lc.xy / lc.w + 0.5).a *
                                     texture2D(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).a : 0.0;
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SPOT" "SHADOWS_DEPTH" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform highp mat4 _World2Shadow;
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp vec4 lc = _LightMatrix0 * vec4(world, 1.0);
    highp float atten = lc.z > 0.0 ? texture2D(_LightTexture0, lc.xy / lc.w + 0.5).a *
                                     texture2D(_LightTextureB0, vec2(dot(lc.xyz, lc.xyz))).a : 0.0;
    highp vec4 sc = _World2Shadow * vec4(world, 1.0);
    highp vec3 c = sc.xyz / sc.w;
    atten *= texture2D(_ShadowMapTexture, c.xy).r < c.z ? _LightShadowData.x : 1.0;
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp vec3 lc = (_LightMatrix0 * vec4(world, 1.0)).xyz;
    highp float atten = texture2D(_LightTexture0, vec2(dot(lc, lc))).a;
    highp vec3 d = world - _LightPositionRange.xyz;
    highp float distance = length(d) * _LightPositionRange.w;
    highp float stored = dot(textureCube(_ShadowMapTexture, d), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < distance * 0.97 ? _LightShadowData.x : 1.0;
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "POINT_COOKIE" "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    normal = mat3(_Object2World) * _glesNormal;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform lowp vec4 _Color;
uniform highp mat4 _LightMatrix0;
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
uniform samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
varying highp vec3 world;
varying mediump vec3 normal;
void main() {
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
    mediump float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
    highp vec3 lc = (_LightMatrix0 * vec4(world, 1.0)).xyz;
    highp float atten = texture2D(_LightTextureB0, vec2(dot(lc, lc))).a * textureCube(_LightTexture0, lc).a;
    highp vec3 d = world - _LightPositionRange.xyz;
    highp float distance = length(d) * _LightPositionRange.w;
    highp float stored = dot(textureCube(_ShadowMapTexture, d), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    atten *= stored < distance * 0.97 ? _LightShadowData.x : 1.0;
    gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * atten), 0.0);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "ShadowCaster" }
            Cull Off
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 quarn_LightShadowBias;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    gl_Position.z += quarn_LightShadowBias.x * gl_Position.w;
}
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
"
                }
                SubProgram "gles " {
                    Keywords { "SHADOWS_CUBE" }
                    Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying highp vec3 world;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    world = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
varying highp vec3 world;
void main() {
    highp float v = min(length(world - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999);
    highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * v);
    gl_FragColor = e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "PrePassBase" }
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
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 _ProjectionParams;
varying highp vec4 encoded;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec3 n = normalize(mat3(glstate_matrix_modelview0) * _glesNormal);
    float depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    encoded = vec4(n.xy * 0.5 + 0.5, depth, 0.0);
}
#endif
#ifdef FRAGMENT
varying highp vec4 encoded;
void main() {
    highp float d = clamp(encoded.z, 0.0, 0.999);
    highp vec2 bytes = fract(vec2(1.0, 255.0) * d);
    bytes.x -= bytes.y / 255.0;
    gl_FragColor = vec4(encoded.xy, bytes);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "PrePassFinal" }
            Cull Off
            ZWrite Off
            ZTest LEqual
            Program "vp" {
                SubProgram "gles " {
                    Bind "vertex" Vertex
                    Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform mediump vec4 quarn_SHAr;
uniform mediump vec4 quarn_SHAg;
uniform mediump vec4 quarn_SHAb;
varying highp vec4 clipPos;
varying mediump vec3 sh;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipPos = gl_Position;
    vec4 n1 = vec4(normalize(mat3(_Object2World) * _glesNormal), 1.0);
    sh = vec3(dot(quarn_SHAr, n1), dot(quarn_SHAg, n1), dot(quarn_SHAb, n1));
}
#endif
#ifdef FRAGMENT
uniform sampler2D _LightBuffer;
uniform lowp vec4 _Color;
varying highp vec4 clipPos;
varying mediump vec3 sh;
void main() {
    highp vec2 uv = clipPos.xy / clipPos.w * 0.5 + 0.5;
    mediump vec3 light = -log2(max(texture2D(_LightBuffer, uv).rgb, vec3(1.0 / 1024.0)));
    gl_FragColor = vec4(_Color.rgb * (light + sh), _Color.a);
}
#endif
"
                }
            }
        }
        Pass {
            Tags { "LightMode" = "Vertex" }
            Cull Off
            Material {
                Diffuse [_Color]
                Ambient [_Color]
            }
            Lighting On
        }
    }
}
