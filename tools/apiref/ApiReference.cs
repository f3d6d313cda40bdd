// apiref: writes the API reference of managed assemblies as Markdown.
//
//   mono ApiReference.exe OUT_DIR FIELDS ASSEMBLY.dll... [kit:ASSEMBLY.dll...] [messages:MESSAGES]
//
// An assembly named kit: is one of the engine's script kits, which a game's Assembly-CSharp is
// compiled with (the index says so). For each assembly it reads the public types and members by reflection (nothing of the assembly
// runs) and their summaries from the documentation file the compiler wrote beside it
// (ASSEMBLY.xml, mcs -doc). FIELDS is the data builder's list of the fields a scene source may set
// on each engine component (`databuild --component-fields`); a component class gets those of the
// engine class of its name. OUT_DIR receives README.md (the index), components.md (every
// component a scene can hold, with its fields), with messages: also messages.md (every message a
// script's methods receive: MESSAGES is `databuild --messages`, the engine's own list, then the
// mouse messages of QuarnEngine.SendMouseEvents and the UI kit's of UIKitNames, read from the
// assemblies; each component's page links to it), and one page per type, <Namespace>/<Type>.md
// (<Assembly>/<Type>.md for a type outside every namespace), its nested types on the same page. The pages are in a fixed order and hold no time, path or host,
// so the same assemblies always give the same bytes. Exits 1 with a line on standard error when
// an input cannot be read; 2 on a wrong command line.
//
// Sections: the command line (Main), the inputs (LoadDocs, LoadFields), the doc IDs (DocId),
// C# signatures (TypeName, Signature), what a page lists (Members), the constructor the compiler
// makes (IsCompilerMade), the pages (WriteIndex, WriteComponents, WriteTypePage).
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Reflection.Emit;
using System.Text;
using System.Text.RegularExpressions;
using System.Xml;

public static class ApiReference
{
    const BindingFlags Declared = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                  BindingFlags.Static | BindingFlags.DeclaredOnly;

    // Doc text by assembly and doc ID ("QuarnEngine|T:QuarnEngine.Transform",
    // "QuarnEngine|M:QuarnEngine.Transform.Rotate(System.Single)").
    static readonly Dictionary<string, string> s_Docs = new Dictionary<string, string>();
    // The fields of each engine component, by class name, in the builder's order.
    static readonly SortedDictionary<string, List<KeyValuePair<string, string>>> s_Fields =
        new SortedDictionary<string, List<KeyValuePair<string, string>>>(StringComparer.Ordinal);
    // Every documented type's page, relative to OUT_DIR, by PageKey (nested types: their outer page).
    static readonly Dictionary<string, string> s_Pages = new Dictionary<string, string>();
    static readonly HashSet<string> s_Used = new HashSet<string>();
    static int s_Documented, s_Members;
    // `databuild --messages`: kind ("script", "engine"), name and signature or parameter type, in
    // the engine's order; null without messages: on the command line.
    static List<string[]> s_Messages;
    static readonly List<Assembly> s_Assemblies = new List<Assembly>();

    public static int Main(string[] args)
    {
        if (args.Length < 3)
        {
            Console.Error.WriteLine("usage: ApiReference.exe OUT_DIR FIELDS ASSEMBLY.dll... [kit:ASSEMBLY.dll...]");
            return 2;
        }
        string outDir = args[0];
        var types = new List<Type>();
        var assemblies = new List<KeyValuePair<string, bool>>();
        try
        {
            LoadFields(args[1]);
            for (int i = 2; i < args.Length; ++i)
            {
                if (args[i].StartsWith("messages:", StringComparison.Ordinal))
                {
                    LoadMessages(args[i].Substring(9));
                    continue;
                }
                bool kit = args[i].StartsWith("kit:", StringComparison.Ordinal);
                string path = kit ? args[i].Substring(4) : args[i];
                Assembly assembly = Assembly.LoadFrom(path);
                s_Assemblies.Add(assembly);
                string name = assembly.GetName().Name;
                assemblies.Add(new KeyValuePair<string, bool>(name, kit));
                string xml = Path.ChangeExtension(path, ".xml");
                if (!File.Exists(xml))
                    throw new IOException(xml + ": no documentation file beside the assembly (compile it with -doc)");
                LoadDocs(xml, name);
                types.AddRange(assembly.GetExportedTypes().Where(t => !t.IsNested));
            }
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("apiref: " + e.Message);
            return 1;
        }
        types.Sort((a, b) => string.CompareOrdinal(PageKey(a), PageKey(b)));
        foreach (Type t in types)
            Register(t, Folder(t) + "/" + t.Name.Split('`')[0] + ".md");

        if (Directory.Exists(outDir))
            Directory.Delete(outDir, true);
        Directory.CreateDirectory(outDir);
        foreach (Type t in types)
        {
            string page = Path.Combine(outDir, s_Pages[PageKey(t)]);
            Directory.CreateDirectory(Path.GetDirectoryName(page));
            var text = new StringBuilder();
            WriteTypePage(text, t, 1);
            Write(page, text);
        }
        Write(Path.Combine(outDir, "components.md"), WriteComponents(types));
        if (s_Messages != null)
            Write(Path.Combine(outDir, "messages.md"), WriteMessages());
        Write(Path.Combine(outDir, "README.md"), WriteIndex(types, assemblies));
        Console.WriteLine("apiref: " + types.Count + " types, " + s_Members + " members, " + s_Documented +
                          " of them with a summary, written to " + outDir);
        // A summary on a member the pages do not list (an internal one's, or one whose ID this tool
        // spells differently from the compiler) is worth knowing about.
        foreach (string key in s_Docs.Keys.Where(k => !s_Used.Contains(k)).OrderBy(k => k, StringComparer.Ordinal))
            Console.WriteLine("apiref: not listed: " + key.Substring(key.IndexOf('|') + 1));
        return 0;
    }

    // Types outside every namespace (the kits' classes) are told apart by their assembly.
    static string PageKey(Type t)
    {
        return t.Assembly.GetName().Name + "|" + t.FullName;
    }

    static string Folder(Type t)
    {
        return t.Namespace ?? t.Assembly.GetName().Name;
    }

    static void Register(Type t, string page)
    {
        s_Pages[PageKey(t)] = page;
        foreach (Type nested in NestedTypes(t))
            Register(nested, page);
    }

    static void Write(string path, StringBuilder text)
    {
        File.WriteAllText(path, text.ToString().Replace("\r\n", "\n"), new UTF8Encoding(false));
    }

    // ---- The inputs ----

    static void LoadDocs(string path, string assembly)
    {
        var doc = new XmlDocument();
        doc.Load(path);
        foreach (XmlElement member in doc.SelectNodes("/doc/members/member"))
        {
            XmlNode summary = member.SelectSingleNode("summary");
            string text = Collapse((summary ?? member).InnerText);
            if (text.Length > 0)
                s_Docs[assembly + "|" + member.GetAttribute("name")] = text;
        }
    }

    // Lines "<class>" and "\t<field>\t<kind>" (tools/databuild/ComponentFields.h).
    static void LoadFields(string path)
    {
        List<KeyValuePair<string, string>> current = null;
        int number = 0;
        foreach (string line in File.ReadAllLines(path))
        {
            ++number;
            if (line.Length == 0)
                continue;
            if (line[0] != '\t')
            {
                current = new List<KeyValuePair<string, string>>();
                s_Fields[line] = current;
                continue;
            }
            string[] parts = line.Substring(1).Split('\t');
            if (current == null || parts.Length != 2)
                throw new IOException(path + ":" + number + ": expected \"<class>\" or \"\\t<field>\\t<kind>\"");
            current.Add(new KeyValuePair<string, string>(parts[0], parts[1]));
        }
    }

    static string Collapse(string text)
    {
        return Regex.Replace(text, @"\s+", " ").Trim();
    }

    // The first sentence: up to the first full stop followed by a space (or the end).
    static string Summary(string text)
    {
        if (text == null)
            return "";
        Match m = Regex.Match(text, @"^.*?[.!?](?=\s|$)");
        return m.Success ? m.Value : text;
    }

    // Lines "<kind>\t<name>\t<signature or type>" (tools/databuild/MessageList.h).
    static void LoadMessages(string path)
    {
        s_Messages = new List<string[]>();
        foreach (string line in File.ReadAllLines(path))
        {
            string[] parts = line.Split('\t');
            if (parts.Length != 3)
                throw new IOException(path + ": not a message line: " + line);
            s_Messages.Add(parts);
        }
        if (s_Messages.Count == 0)
            throw new IOException(path + ": no messages");
    }

    // The doc text of a member or type of `owner`'s assembly.
    static string Doc(Type owner, string id, bool whole)
    {
        string text;
        string key = owner.Assembly.GetName().Name + "|" + id;
        if (!s_Docs.TryGetValue(key, out text))
            return "";
        s_Used.Add(key);
        return whole ? text : Summary(text);
    }

    // ---- Doc IDs, as the compiler writes them ----

    static string IdName(Type t)
    {
        if (t.IsGenericParameter)
            return (t.DeclaringMethod != null ? "``" : "`") + t.GenericParameterPosition;
        if (t.IsByRef)
            return IdName(t.GetElementType()) + "@";
        // A multi-dimensional array gives each dimension its lower bound: [0:,0:].
        if (t.IsArray)
            return IdName(t.GetElementType()) + "[" +
                   (t.GetArrayRank() == 1 ? "" : string.Join(",", Enumerable.Repeat("0:", t.GetArrayRank()).ToArray())) + "]";
        if (t.IsPointer)
            return IdName(t.GetElementType()) + "*";
        string name = t.IsNested ? IdName(t.DeclaringType) + "." + t.Name : Qualified(t);
        if (t.IsGenericType && !t.IsGenericTypeDefinition)
        {
            Type[] arguments = t.GetGenericArguments();
            int own = arguments.Length - (t.IsNested ? t.DeclaringType.GetGenericArguments().Length : 0);
            name = Regex.Replace(name, "`[0-9]+$", "");
            if (own > 0)
                name += "{" + string.Join(",", arguments.Skip(arguments.Length - own).Select(IdName).ToArray()) + "}";
        }
        return name;
    }

    static string TypeId(Type t)
    {
        return t.IsNested ? TypeId(t.DeclaringType) + "." + t.Name : Qualified(t);
    }

    // A type outside every namespace is its bare name.
    static string Qualified(Type t)
    {
        return string.IsNullOrEmpty(t.Namespace) ? t.Name : t.Namespace + "." + t.Name;
    }

    static string ParameterIds(ParameterInfo[] parameters)
    {
        if (parameters.Length == 0)
            return "";
        return "(" + string.Join(",", parameters.Select(p => IdName(p.ParameterType)).ToArray()) + ")";
    }

    static string DocId(MemberInfo member)
    {
        string owner = TypeId(member.DeclaringType);
        if (member is FieldInfo)
            return "F:" + owner + "." + member.Name;
        if (member is EventInfo)
            return "E:" + owner + "." + member.Name;
        var property = member as PropertyInfo;
        if (property != null)
            return "P:" + owner + "." + property.Name + ParameterIds(property.GetIndexParameters());
        var method = (MethodBase)member;
        string name = method.IsConstructor ? (method.IsStatic ? "#cctor" : "#ctor") : method.Name;
        if (method.IsGenericMethodDefinition)
            name += "``" + method.GetGenericArguments().Length;
        string id = "M:" + owner + "." + name + ParameterIds(method.GetParameters());
        if (method.Name == "op_Implicit" || method.Name == "op_Explicit")
            id += "~" + IdName(((MethodInfo)method).ReturnType);
        return id;
    }

    // ---- C# signatures ----

    static readonly Dictionary<Type, string> s_Keywords = new Dictionary<Type, string> {
        {typeof(void), "void"}, {typeof(bool), "bool"}, {typeof(byte), "byte"}, {typeof(sbyte), "sbyte"},
        {typeof(short), "short"}, {typeof(ushort), "ushort"}, {typeof(int), "int"}, {typeof(uint), "uint"},
        {typeof(long), "long"}, {typeof(ulong), "ulong"}, {typeof(float), "float"}, {typeof(double), "double"},
        {typeof(decimal), "decimal"}, {typeof(char), "char"}, {typeof(string), "string"}, {typeof(object), "object"},
    };

    // The type as C# writes it, linked to its page when it has one (`link` from page `from`).
    static string TypeName(Type t, string from = null)
    {
        if (t.IsByRef)
            return TypeName(t.GetElementType(), from);
        if (t.IsArray)
            return TypeName(t.GetElementType(), from) + "[" + new string(',', t.GetArrayRank() - 1) + "]";
        if (t.IsPointer)
            return TypeName(t.GetElementType(), from) + "*";
        if (t.IsGenericParameter)
            return t.Name;
        string keyword;
        if (s_Keywords.TryGetValue(t, out keyword))
            return keyword;
        if (t.IsGenericType && t.GetGenericTypeDefinition() == typeof(Nullable<>))
            return TypeName(t.GetGenericArguments()[0], from) + "?";
        string name = t.Name.Split('`')[0];
        if (t.IsNested && !t.IsGenericParameter)
            name = TypeName(t.DeclaringType, null) + "." + name;
        if (t.IsGenericType)
        {
            Type[] arguments = t.GetGenericArguments();
            int skip = t.IsNested ? t.DeclaringType.GetGenericArguments().Length : 0;
            if (arguments.Length > skip)
                name += "<" + string.Join(", ", arguments.Skip(skip).Select(a => TypeName(a, from)).ToArray()) + ">";
        }
        return name;
    }

    static string Link(Type t, string from)
    {
        string page;
        string name = TypeName(t);
        if (!t.IsGenericParameter && t.FullName != null && s_Pages.TryGetValue(PageKey(t), out page))
            return "[" + name + "](" + Relative(from, page) + (t.IsNested ? "#" + Anchor(name) : "") + ")";
        return name;
    }

    static string Relative(string from, string to)
    {
        string fromDir = Path.GetDirectoryName(from) ?? "";
        string toDir = Path.GetDirectoryName(to) ?? "";
        if (fromDir == toDir)
            return Path.GetFileName(to);
        return (fromDir.Length == 0 ? "" : "../") + to;
    }

    // GitHub's heading anchors: lower case, spaces to dashes, punctuation dropped.
    static string Anchor(string heading)
    {
        return Regex.Replace(heading.ToLowerInvariant().Replace(' ', '-'), @"[^a-z0-9_\-]", "");
    }

    static string Parameters(ParameterInfo[] parameters)
    {
        return string.Join(", ", parameters.Select(p => {
            string prefix = "";
            if (p.ParameterType.IsByRef)
                prefix = p.IsOut ? "out " : "ref ";
            else if (p.IsDefined(typeof(ParamArrayAttribute), false))
                prefix = "params ";
            string text = prefix + TypeName(p.ParameterType) + " " + p.Name;
            if (p.IsOptional && p.RawDefaultValue != DBNull.Value)
                text += " = " + (p.RawDefaultValue == null && (p.ParameterType.IsValueType || p.ParameterType.IsGenericParameter)
                                     ? "default"
                                     : Literal(p.RawDefaultValue));
            return text;
        }).ToArray());
    }

    static string Literal(object value)
    {
        if (value == null)
            return "null";
        if (value is string)
            return "\"" + value + "\"";
        if (value is bool)
            return (bool)value ? "true" : "false";
        if (value is float)
            return ((float)value).ToString("R", System.Globalization.CultureInfo.InvariantCulture) + "f";
        if (value is IFormattable)
            return ((IFormattable)value).ToString(null, System.Globalization.CultureInfo.InvariantCulture);
        return value.ToString();
    }

    static string Modifiers(MethodBase method)
    {
        string text = method.IsFamily || method.IsFamilyOrAssembly ? "protected " : "";
        if (method.IsStatic)
            text += "static ";
        else if (method.IsAbstract && !method.DeclaringType.IsInterface)
            text += "abstract ";
        else if (method.IsVirtual && !method.IsFinal && !method.DeclaringType.IsInterface)
            text += (method as MethodInfo) != null && ((MethodInfo)method).GetBaseDefinition() != method ? "override " : "virtual ";
        return text;
    }

    static readonly Dictionary<string, string> s_Operators = new Dictionary<string, string> {
        {"op_Addition", "+"}, {"op_Subtraction", "-"}, {"op_Multiply", "*"}, {"op_Division", "/"},
        {"op_Modulus", "%"}, {"op_Equality", "=="}, {"op_Inequality", "!="}, {"op_LessThan", "<"},
        {"op_GreaterThan", ">"}, {"op_LessThanOrEqual", "<="}, {"op_GreaterThanOrEqual", ">="},
        {"op_UnaryNegation", "-"}, {"op_UnaryPlus", "+"}, {"op_LogicalNot", "!"}, {"op_True", "true"},
        {"op_False", "false"}, {"op_BitwiseAnd", "&"}, {"op_BitwiseOr", "|"}, {"op_ExclusiveOr", "^"},
        {"op_OnesComplement", "~"}, {"op_Increment", "++"}, {"op_Decrement", "--"},
        {"op_LeftShift", "<<"}, {"op_RightShift", ">>"},
    };

    static string Signature(MemberInfo member)
    {
        var field = member as FieldInfo;
        if (field != null)
        {
            if (field.IsLiteral)
                return "const " + TypeName(field.FieldType) + " " + field.Name + " = " + Literal(field.GetRawConstantValue());
            return (field.IsFamily || field.IsFamilyOrAssembly ? "protected " : "") + (field.IsStatic ? "static " : "") +
                   (field.IsInitOnly ? "readonly " : "") + TypeName(field.FieldType) + " " + field.Name;
        }
        var property = member as PropertyInfo;
        if (property != null)
        {
            MethodInfo get = Visible(property.GetGetMethod(true)), set = Visible(property.GetSetMethod(true));
            ParameterInfo[] index = property.GetIndexParameters();
            string name = index.Length > 0 ? "this[" + Parameters(index) + "]" : property.Name;
            return Modifiers(get ?? set) + TypeName(property.PropertyType) + " " + name + " { " +
                   (get != null ? "get; " : "") + (set != null ? "set; " : "") + "}";
        }
        var e = member as EventInfo;
        if (e != null)
            return Modifiers(e.GetAddMethod(true)) + "event " + TypeName(e.EventHandlerType) + " " + e.Name;
        var method = (MethodBase)member;
        if (method.IsConstructor)
            return Modifiers(method) + TypeName(method.DeclaringType).Split('.').Last().Split('<')[0] + "(" +
                   Parameters(method.GetParameters()) + ")";
        var info = (MethodInfo)method;
        string op;
        if (info.Name == "op_Implicit" || info.Name == "op_Explicit")
            return "static " + (info.Name == "op_Implicit" ? "implicit" : "explicit") + " operator " +
                   TypeName(info.ReturnType) + "(" + Parameters(info.GetParameters()) + ")";
        if (s_Operators.TryGetValue(info.Name, out op))
            return "static " + TypeName(info.ReturnType) + " operator " + op + "(" + Parameters(info.GetParameters()) + ")";
        string generic = info.IsGenericMethodDefinition
                             ? "<" + string.Join(", ", info.GetGenericArguments().Select(a => a.Name).ToArray()) + ">"
                             : "";
        return Modifiers(info) + TypeName(info.ReturnType) + " " + info.Name + generic + "(" +
               Parameters(info.GetParameters()) + ")";
    }

    // ---- What a page lists ----

    static bool IsVisible(MethodBase m)
    {
        return m != null && (m.IsPublic || m.IsFamily || m.IsFamilyOrAssembly);
    }

    static MethodInfo Visible(MethodInfo m)
    {
        return IsVisible(m) ? m : null;
    }

    static IEnumerable<Type> NestedTypes(Type t)
    {
        return t.GetNestedTypes(BindingFlags.Public).Where(n => !IsHidden(n))
            .OrderBy(n => n.Name, StringComparer.Ordinal);
    }

    static bool IsHidden(MemberInfo m)
    {
        return m.IsDefined(typeof(System.Runtime.CompilerServices.CompilerGeneratedAttribute), false);
    }

    static List<MemberInfo> Members(Type t)
    {
        var members = new List<MemberInfo>();
        foreach (MemberInfo m in t.GetMembers(Declared))
        {
            if (IsHidden(m) || m is Type)
                continue;
            var field = m as FieldInfo;
            if (field != null && !(field.IsPublic || field.IsFamily || field.IsFamilyOrAssembly))
                continue;
            if (field != null && t.IsEnum && field.IsSpecialName)
                continue;
            var method = m as MethodBase;
            if (method != null && (!IsVisible(method) || (method.IsSpecialName && !method.IsConstructor &&
                                                          !method.Name.StartsWith("op_", StringComparison.Ordinal))))
                continue;
            if (method != null && method.IsConstructor && method.IsStatic)
                continue;
            // The constructor the compiler gives a class that declares none: an abstract class's is
            // not callable, and components are made by AddComponent, never by new.
            if (method != null && method.IsConstructor && (t.IsAbstract || t.IsValueType || IsComponent(t) || OnlyStatics(t)) &&
                method.GetParameters().Length == 0 && !s_Docs.ContainsKey(method.DeclaringType.Assembly.GetName().Name + "|" + DocId(method)))
                continue;
            // A finalizer is the runtime's to call.
            if (method != null && method.Name == "Finalize" && method.GetParameters().Length == 0 && !method.IsStatic)
                continue;
            var property = m as PropertyInfo;
            if (property != null && !IsVisible(property.GetGetMethod(true)) && !IsVisible(property.GetSetMethod(true)))
                continue;
            var e = m as EventInfo;
            if (e != null && !IsVisible(e.GetAddMethod(true)))
                continue;
            members.Add(m);
        }
        members.Sort((a, b) => {
            int byName = string.CompareOrdinal(a.Name, b.Name);
            return byName != 0 ? byName : string.CompareOrdinal(Signature(a), Signature(b));
        });
        return members;
    }

    // A class whose visible members are all static (Time, Input, Debug): the constructor the
    // compiler gives it makes nothing a script can use.
    static bool OnlyStatics(Type t)
    {
        const BindingFlags instance = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.DeclaredOnly;
        return t.IsClass && t.BaseType == typeof(object) &&
               !t.GetMembers(instance).Any(m => !(m is ConstructorInfo) && IsVisibleMember(m));
    }

    static bool IsVisibleMember(MemberInfo m)
    {
        var f = m as FieldInfo;
        if (f != null)
            return f.IsPublic || f.IsFamily || f.IsFamilyOrAssembly;
        var mb = m as MethodBase;
        if (mb != null)
            return IsVisible(mb);
        var p = m as PropertyInfo;
        if (p != null)
            return IsVisible(p.GetGetMethod(true)) || IsVisible(p.GetSetMethod(true));
        var e = m as EventInfo;
        return e != null && IsVisible(e.GetAddMethod(true));
    }

    // ---- The constructor the compiler makes ----

    // A class that declares no constructor gets a public parameterless one from the compiler,
    // with no source line to carry a comment. Nothing in the metadata marks it, but its body is
    // the field initialisers and then the call of the base class's parameterless constructor,
    // and a class has no other constructor then. An explicit one with an empty body compiles to
    // the same code and does the same, so it is described the same way.
    static bool IsCompilerMade(ConstructorInfo ctor)
    {
        Type t = ctor.DeclaringType;
        const BindingFlags instance = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.DeclaredOnly;
        return t.IsClass && !ctor.IsStatic && ctor.IsPublic && ctor.GetParameters().Length == 0 &&
               t.GetConstructors(instance).Length == 1 && CallsOnlyBase(ctor);
    }

    // The body ends with `ldarg.0; call Base::.ctor(); ret` (nops aside), the one place a
    // constructor's own statements would go.
    static bool CallsOnlyBase(ConstructorInfo ctor)
    {
        MethodBody body = ctor.GetMethodBody();
        Type baseType = ctor.DeclaringType.BaseType;
        if (body == null || baseType == null || body.ExceptionHandlingClauses.Count > 0)
            return false;
        List<KeyValuePair<OpCode, int>> code = Instructions(body.GetILAsByteArray());
        if (code == null)
            return false;
        code.RemoveAll(i => i.Key == OpCodes.Nop);
        int n = code.Count;
        if (n < 3 || code[n - 3].Key != OpCodes.Ldarg_0 || code[n - 2].Key != OpCodes.Call || code[n - 1].Key != OpCodes.Ret)
            return false;
        MethodBase called;
        try
        {
            Type t = ctor.DeclaringType;
            called = t.Module.ResolveMethod(code[n - 2].Value, t.IsGenericType ? t.GetGenericArguments() : null, null);
        }
        catch (ArgumentException)
        {
            return false;
        }
        return called is ConstructorInfo && called.GetParameters().Length == 0 && SameType(called.DeclaringType, baseType);
    }

    static bool SameType(Type a, Type b)
    {
        return (a.IsGenericType ? a.GetGenericTypeDefinition() : a) == (b.IsGenericType ? b.GetGenericTypeDefinition() : b);
    }

    static Dictionary<short, OpCode> s_OpCodes;

    // The instructions of a method body with their 4-byte operand (a token; 0 for other
    // operands), or null when the bytes do not decode.
    static List<KeyValuePair<OpCode, int>> Instructions(byte[] il)
    {
        if (s_OpCodes == null)
        {
            s_OpCodes = new Dictionary<short, OpCode>();
            foreach (FieldInfo f in typeof(OpCodes).GetFields(BindingFlags.Public | BindingFlags.Static))
            {
                var op = (OpCode)f.GetValue(null);
                s_OpCodes[op.Value] = op;
            }
        }
        var code = new List<KeyValuePair<OpCode, int>>();
        for (int at = 0; at < il.Length;)
        {
            short value = il[at++];
            if (value == 0xFE && at < il.Length)
                value = (short)(0xFE00 | il[at++]);
            OpCode op;
            if (!s_OpCodes.TryGetValue(value, out op))
                return null;
            int size, operand = 0;
            switch (op.OperandType)
            {
            case OperandType.InlineNone: size = 0; break;
            case OperandType.ShortInlineBrTarget:
            case OperandType.ShortInlineI:
            case OperandType.ShortInlineVar: size = 1; break;
            case OperandType.InlineVar: size = 2; break;
            case OperandType.InlineI8:
            case OperandType.InlineR: size = 8; break;
            case OperandType.InlineSwitch:
                if (at + 4 > il.Length)
                    return null;
                size = 4 + 4 * BitConverter.ToInt32(il, at);
                break;
            default: size = 4; break;
            }
            if (size < 0 || at + size > il.Length)
                return null;
            if (size == 4)
                operand = BitConverter.ToInt32(il, at);
            at += size;
            code.Add(new KeyValuePair<OpCode, int>(op, operand));
        }
        return code;
    }

    // What the compiler's constructor makes: the field initialisers' values, unless a base
    // class's constructor does more (named then). An engine object's handle is bound by the
    // engine alone: unless a base class's constructor makes the engine object, a new one is bound
    // to nothing and counts as null. The runtime library's base classes are not looked into.
    static string CompilerMadeSummary(Type t)
    {
        const BindingFlags instance = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.DeclaredOnly;
        string name = TypeName(t).Split('.').Last();
        bool fields = false;
        for (Type b = t; b != null && b.Assembly != typeof(object).Assembly; b = b.BaseType)
        {
            if (b != t)
            {
                ConstructorInfo ctor = b.GetConstructor(instance, null, Type.EmptyTypes, null);
                if (ctor == null || !CallsOnlyBase(ctor))
                    return "Makes a new " + name + ", set up by the constructor of " + TypeName(b).Split('.').Last() + ".";
            }
            if (b.FullName == "QuarnEngine.Object")
                return "Makes a new " + name + " handle bound to no engine object: it counts as null.";
            fields |= b.GetFields(instance).Length > 0;
        }
        return "Makes a new " + name + (fields ? " with every field at its initial value." : ".");
    }

    static string Kind(Type t)
    {
        if (t.IsEnum)
            return "enum";
        if (t.IsValueType)
            return "struct";
        if (t.IsInterface)
            return "interface";
        if (typeof(Delegate).IsAssignableFrom(t))
            return "delegate";
        if (t.IsAbstract && t.IsSealed)
            return "static class";
        return (t.IsAbstract ? "abstract " : t.IsSealed ? "sealed " : "") + "class";
    }

    static bool IsComponent(Type t)
    {
        for (Type b = t; b != null; b = b.BaseType)
            if (b.FullName == "QuarnEngine.Component")
                return true;
        return false;
    }

    static bool IsScript(Type t)
    {
        for (Type b = t.BaseType; b != null; b = b.BaseType)
            if (b.FullName == "QuarnEngine.MonoBehaviour")
                return true;
        return false;
    }

    static string Cell(string text)
    {
        return text.Replace("|", "\\|");
    }

    // ---- The pages ----

    static void WriteTypePage(StringBuilder text, Type t, int depth)
    {
        string page = s_Pages[PageKey(t)];
        string heading = TypeName(t);
        text.Append(new string('#', depth)).Append(' ').Append(heading).Append("\n\n");
        string declaration = "`" + Kind(t) + " " + (t.Namespace != null ? t.Namespace + "." : "") + heading + "`";
        var bases = new List<string>();
        if (t.BaseType != null && !t.IsValueType && t.BaseType != typeof(object) && !typeof(Delegate).IsAssignableFrom(t))
            bases.Add(Link(t.BaseType, page));
        foreach (Type i in t.GetInterfaces().Where(i => i.IsPublic || i.IsNestedPublic).OrderBy(i => TypeName(i), StringComparer.Ordinal))
            if (t.BaseType == null || !i.IsAssignableFrom(t.BaseType))
                bases.Add(Link(i, page));
        text.Append(declaration);
        if (bases.Count > 0)
            text.Append(", from ").Append(string.Join(", ", bases.ToArray()));
        if (depth == 1)
            text.Append(" · [index](../README.md)");
        text.Append("\n\n");
        string doc = Doc(t, "T:" + TypeId(t), true);
        if (doc.Length > 0)
            text.Append(doc).Append("\n\n");
        if (depth == 1 && s_Messages != null && IsComponent(t))
            text.Append("The messages a script's methods receive (`Update`, `OnTriggerEnter2D(Collider2D)`, ")
                .Append("`OnMouseClick`, the UI kit's `OnClicked` ...): [messages](../messages.md).\n\n");

        if (typeof(Delegate).IsAssignableFrom(t) && t != typeof(Delegate))
        {
            MethodInfo invoke = t.GetMethod("Invoke");
            text.Append("```csharp\ndelegate ").Append(TypeName(invoke.ReturnType)).Append(' ').Append(heading)
                .Append('(').Append(Parameters(invoke.GetParameters())).Append(")\n```\n\n");
        }
        else if (t.IsEnum)
            WriteEnum(text, t);
        else
        {
            WriteSceneFields(text, t, depth);
            WriteMembers(text, t, depth);
        }
        foreach (Type nested in NestedTypes(t))
            WriteTypePage(text, nested, depth + 1);
    }

    static void WriteEnum(StringBuilder text, Type t)
    {
        text.Append("| name | value | summary |\n|---|---|---|\n");
        foreach (FieldInfo f in t.GetFields(BindingFlags.Public | BindingFlags.Static)
                     .OrderBy(f => Convert.ToInt64(f.GetRawConstantValue())).ThenBy(f => f.Name, StringComparer.Ordinal))
        {
            ++s_Members;
            string summary = Doc(t, DocId(f), false);
            if (summary.Length > 0)
                ++s_Documented;
            text.Append("| `").Append(f.Name).Append("` | ")
                .Append(Literal(f.GetRawConstantValue())).Append(" | ").Append(Cell(summary)).Append(" |\n");
        }
        text.Append('\n');
    }

    static void WriteSceneFields(StringBuilder text, Type t, int depth)
    {
        List<KeyValuePair<string, string>> fields;
        string h = new string('#', depth + 1) + " ";
        if (IsComponent(t) && !IsScript(t) && s_Fields.TryGetValue(t.Name, out fields))
        {
            text.Append(h).Append("Scene fields\n\n");
            text.Append("What a scene source may set under `fields:` of a `- class: ").Append(t.Name)
                .Append("` component: the engine's own field names, read from its type tree (a field not given keeps its default).\n\n");
            AppendFieldTable(text, fields);
        }
        else if (IsScript(t))
        {
            text.Append(h).Append("Scene fields\n\n");
            text.Append("A script component: a scene source names it with `- script: ").Append(t.Name)
                .Append("` and sets its serialized fields under `fields:`: public fields not marked `NonSerialized` and fields marked `SerializeField`, of the kinds the engine stores (docs/making-a-game.md, \"The script component\").\n\n");
        }
    }

    static void AppendFieldTable(StringBuilder text, List<KeyValuePair<string, string>> fields)
    {
        if (fields.Count == 0)
        {
            text.Append("It has none.\n\n");
            return;
        }
        text.Append("| field | value |\n|---|---|\n");
        foreach (var field in fields)
            text.Append("| `").Append(field.Key).Append("` | ").Append(Cell(field.Value)).Append(" |\n");
        text.Append('\n');
    }

    static void WriteMembers(StringBuilder text, Type t, int depth)
    {
        string page = s_Pages[PageKey(t)];
        List<MemberInfo> members = Members(t);
        string h = new string('#', depth + 1) + " ";
        var groups = new[] {
            new KeyValuePair<string, Func<MemberInfo, bool>>("Constructors", m => m is ConstructorInfo),
            new KeyValuePair<string, Func<MemberInfo, bool>>("Fields", m => m is FieldInfo),
            new KeyValuePair<string, Func<MemberInfo, bool>>("Properties", m => m is PropertyInfo),
            new KeyValuePair<string, Func<MemberInfo, bool>>("Events", m => m is EventInfo),
            new KeyValuePair<string, Func<MemberInfo, bool>>("Methods", m => m is MethodInfo && !m.Name.StartsWith("op_", StringComparison.Ordinal)),
            new KeyValuePair<string, Func<MemberInfo, bool>>("Operators", m => m is MethodInfo && m.Name.StartsWith("op_", StringComparison.Ordinal)),
        };
        foreach (var group in groups)
        {
            List<MemberInfo> list = members.Where(group.Value).ToList();
            if (list.Count == 0)
                continue;
            text.Append(h).Append(group.Key).Append("\n\n| member | summary |\n|---|---|\n");
            foreach (MemberInfo m in list)
            {
                ++s_Members;
                string summary = Doc(t, DocId(m), false);
                var ctor = m as ConstructorInfo;
                if (summary.Length == 0 && ctor != null && IsCompilerMade(ctor))
                    summary = CompilerMadeSummary(t);
                if (summary.Length > 0)
                    ++s_Documented;
                text.Append("| `").Append(Cell(Signature(m))).Append("` | ").Append(Cell(summary)).Append(" |\n");
            }
            text.Append('\n');
        }
        var inherited = new List<string>();
        for (Type b = t.BaseType; b != null && b != typeof(object) && b != typeof(ValueType) && b != typeof(Enum); b = b.BaseType)
            if (b.FullName != null && s_Pages.ContainsKey(PageKey(b)))
                inherited.Add(Link(b, page));
        if (inherited.Count > 0)
            text.Append("Inherited members: ").Append(string.Join(", ", inherited.ToArray())).Append(".\n\n");
    }

    static StringBuilder WriteComponents(List<Type> types)
    {
        var scripted = new Dictionary<string, Type>();
        foreach (Type t in types)
            if (IsComponent(t) && !IsScript(t) && !scripted.ContainsKey(t.Name))
                scripted[t.Name] = t;
        var text = new StringBuilder();
        text.Append("# Components a scene can hold\n\n");
        text.Append("Every engine component a scene source may add with `- class: <name>` under a game object's ")
            .Append("`components:`, with the fields it may set under `fields:` (the engine's own field names, read from ")
            .Append("each component's type tree by `databuild --component-fields`). Where scripts have a class for ")
            .Append("the component, it links to that class's page. Script components of a game's own classes are ")
            .Append("added with `- script: <class>` and take their serialized fields. `tools/databuild/FieldMerge.h` has the forms a value takes ")
            .Append("(a number, `true`, a list `[1, 2, 3]` for a small structure, an id for a reference). [Index](README.md)\n\n");
        foreach (var entry in s_Fields)
        {
            text.Append("## ").Append(entry.Key).Append("\n\n");
            Type t;
            if (scripted.TryGetValue(entry.Key, out t))
                text.Append("Scripts reach it as ").Append(Link(t, "components.md")).Append(".\n\n");
            AppendFieldTable(text, entry.Value);
        }
        return text;
    }

    // The string constants of a type whose names end with "Message" and whose values are method
    // names ("On..."), in declaration order, with their summaries.
    static List<KeyValuePair<string, string>> MessageConstants(string typeName)
    {
        var found = new List<KeyValuePair<string, string>>();
        foreach (Assembly assembly in s_Assemblies)
        {
            Type t = assembly.GetType(typeName);
            if (t == null)
                continue;
            foreach (FieldInfo f in t.GetFields(Declared).OrderBy(f => f.MetadataToken))
            {
                if (!f.IsLiteral || f.FieldType != typeof(string) || !f.Name.EndsWith("Message", StringComparison.Ordinal))
                    continue;
                string value = (string)f.GetRawConstantValue();
                if (Regex.IsMatch(value, "^On[A-Z][A-Za-z0-9]*$"))
                    found.Add(new KeyValuePair<string, string>(value, Doc(t, "F:" + t.FullName + "." + f.Name, true)));
            }
        }
        return found;
    }

    static StringBuilder WriteMessages()
    {
        var text = new StringBuilder();
        text.Append("# Messages\n\n");
        text.Append("The methods a script (a class from `MonoBehaviour`) declares for the engine to call: the engine ")
            .Append("finds them by name when the script is loaded, whatever their access (`void Update()` and ")
            .Append("`public void Update()` alike). A misspelt name is never called and nothing says so; a method of ")
            .Append("a message's name with a wrong parameter is refused with a \"Script error\" line naming the script, and the method's source file and line when the method has a body. ")
            .Append("The engine's lists give these tables (`databuild --messages`), so they hold every message there is. ")
            .Append("[Index](README.md)\n\n");
        text.Append("## Script calls\n\n");
        text.Append("Called on every enabled script that declares them. `Start` may also be declared ")
            .Append("`IEnumerator Start()`, and then runs as a coroutine.\n\n");
        text.Append("| method |\n|---|\n");
        foreach (string[] m in s_Messages.Where(m => m[0] == "script"))
            text.Append("| `void ").Append(m[1]).Append(Cell(m[2])).Append("` |\n");
        text.Append("\n## Engine messages\n\n");
        text.Append("Sent by the engine to the scripts of a game object (physics contacts and triggers, visibility, ")
            .Append("rendering, the application's state, levels, the network). A message's parameter may be left out ")
            .Append("(`void OnTriggerEnter2D()`); when there is one it must be of the type shown, else the method is ")
            .Append("refused.\n\n");
        text.Append("| method |\n|---|\n");
        foreach (string[] m in s_Messages.Where(m => m[0] == "engine"))
            text.Append("| `void ").Append(m[1]).Append('(').Append(m[2]).Append(m[2].Length > 0 ? " value" : "").Append(")` |\n");
        var mouse = MessageConstants("QuarnEngine.SendMouseEvents");
        text.Append("\n## Mouse messages\n\n");
        text.Append("Sent to the game object under the mouse (on a touch screen: the first finger) when a script of the ")
            .Append("game implements one of them; the object needs a collider (or a GUI element). They take no parameter.\n\n");
        text.Append("| method |\n|---|\n");
        foreach (var m in mouse)
            text.Append("| `void ").Append(m.Key).Append("()` |\n");
        var kit = MessageConstants("UIKitNames");
        if (kit.Count > 0)
        {
            text.Append("\n## The UI kit's messages\n\n");
            text.Append("The UI kit's message names (`UIKitNames` constants) and what sends each: most come from its ")
                .Append("event camera to the object the pointer (or the keys) acts on, which needs a collider.\n\n");
            text.Append("| method | sent |\n|---|---|\n");
            foreach (var m in kit)
                text.Append("| `").Append(m.Key).Append("` | ").Append(Cell(Collapse(m.Value))).Append(" |\n");
        }
        return text;
    }

    static StringBuilder WriteIndex(List<Type> types, List<KeyValuePair<string, bool>> assemblies)
    {
        var text = new StringBuilder();
        Func<bool, string> names = kit => string.Join(", ", assemblies.Where(a => a.Value == kit).Select(a => "`" + a.Key + "`").ToArray());
        text.Append("# API reference\n\n");
        text.Append("The classes, structs, enums and members a game's scripts get from ").Append(names(false));
        if (assemblies.Any(a => a.Value))
            text.Append(" and the script kits ").Append(names(true))
                .Append(" (their sources are compiled into a game's `Assembly-CSharp` with its scripts; most of the ")
                .Append("kits' classes stand outside every namespace)");
        text.Append(", with a one-line summary of each, and for the components the fields a scene file may set ")
            .Append("([all components](components.md)). Summaries come from the `///` comments of the sources ")
            .Append("(`managed/`), but for the constructor the compiler gives a class that declares none, which the ")
            .Append("generator describes; a member without a comment has an empty cell.\n\n");
        if (s_Messages != null)
            text.Append("The methods the engine calls on scripts by name (`Awake`, `Update`, `OnTriggerEnter2D(Collider2D)`, ")
                .Append("the mouse's and the UI kit's messages), with their signatures: [messages](messages.md).\n\n");
        text.Append("Generated by the build (`tools/apiref/`, into `build/docs/api/`) from the built assemblies; do not edit ")
            .Append("these pages by hand. After changing the managed API, regenerate them with\n\n")
            .Append("```sh\ncmake --build build --target update-api-reference\n```\n\n")
            .Append("CTest `docs.ApiReferenceUpToDate` fails while they differ from what the build makes.\n\n");
        var sections = new[] {
            new KeyValuePair<string, Func<Type, bool>>("Components", t => IsComponent(t)),
            new KeyValuePair<string, Func<Type, bool>>("Classes", t => t.IsClass && !IsComponent(t) && !typeof(Delegate).IsAssignableFrom(t)),
            new KeyValuePair<string, Func<Type, bool>>("Structs", t => t.IsValueType && !t.IsEnum),
            new KeyValuePair<string, Func<Type, bool>>("Enums", t => t.IsEnum),
            new KeyValuePair<string, Func<Type, bool>>("Interfaces", t => t.IsInterface),
            new KeyValuePair<string, Func<Type, bool>>("Delegates", t => typeof(Delegate).IsAssignableFrom(t)),
        };
        // One part per assembly, in the order given, and within it per namespace.
        foreach (var assembly in assemblies)
        {
            List<Type> own = types.Where(t => t.Assembly.GetName().Name == assembly.Key).ToList();
            foreach (string ns in own.Select(t => t.Namespace ?? "").Distinct().OrderBy(n => n, StringComparer.Ordinal))
            {
                if (ns.Length == 0)
                    text.Append("## `").Append(assembly.Key).Append("`").Append(assembly.Value ? " (script kit)" : "");
                else
                    text.Append("## Namespace `").Append(ns).Append("`").Append(assembly.Value ? " (`" + assembly.Key + "`)" : "");
                text.Append("\n\n");
                foreach (var section in sections)
                {
                    List<Type> list = own.Where(t => (t.Namespace ?? "") == ns).Where(section.Value).ToList();
                    if (list.Count == 0)
                        continue;
                    text.Append("### ").Append(section.Key).Append("\n\n| type | summary |\n|---|---|\n");
                    foreach (Type t in list)
                        text.Append("| ").Append(Link(t, "README.md")).Append(" | ")
                            .Append(Cell(Doc(t, "T:" + TypeId(t), false))).Append(" |\n");
                    text.Append('\n');
                }
            }
        }
        return text;
    }
}
